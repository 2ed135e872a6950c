#pragma once

// OpenNI2's driver interface expects XnLib's allocation macros, which the
// Debian package does not ship; these are the plain C++ forms it means.
#define XN_NEW(type, ...) new type(__VA_ARGS__)
#define XN_DELETE(pointer) delete (pointer)

#include <Driver/OniDriverAPI.h>
