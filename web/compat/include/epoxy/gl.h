// Stands in for libepoxy's header on the web: WebGL 2 is OpenGL ES 3.0, whose functions Emscripten links
// directly, so there is nothing to load; the version reads as the desktop 3.3 the shaders are written for.
#pragma once
#include <GLES3/gl3.h>

inline int epoxy_gl_version() {
    return 33;
}
