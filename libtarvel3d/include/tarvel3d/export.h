#pragma once

// Everything libtarvel3d exports is marked with TARVEL3D_API; the library is
// built with hidden visibility, so anything unmarked stays private. Only the
// public headers beside this one use the mark.
#if defined(TARVEL3D_BUILDING)
#define TARVEL3D_API __attribute__((visibility("default")))
#else
#define TARVEL3D_API
#endif

#ifdef __cplusplus
#define TARVEL3D_C extern "C" TARVEL3D_API
#else
#define TARVEL3D_C TARVEL3D_API
#endif
