/*
 * Defines the one FixedHover instance that both threads share.
 */
#include "shell/fixed_hover.h"

FixedHover fixedHover;
