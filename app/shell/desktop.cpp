/*
 * Passes the platform's desktop rectangle through for InitAppConfig's window sizing.
 */
#include "shell_services.h"

platform::Rect GetDesktopRect() { return platform::DesktopRect(); }
