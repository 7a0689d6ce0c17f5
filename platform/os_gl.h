// OpenGL's declarations for the renderer and the code that reads its frames back: every entry
// point of the core profile, called directly. The system's GL dispatch library (libOpenGL)
// exports them all and routes each call to the context current on the calling thread, so no
// loader has to fetch them per context; os_window.cpp checks once per context that the driver
// has each one the renderer calls.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
