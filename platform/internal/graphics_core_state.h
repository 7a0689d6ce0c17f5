// The graphics core's module state, shared by its four source units (graphics_core_tables.cpp,
// graphics_core_context.cpp, graphics_core_frame.cpp, os_picture.cpp) and read by the platform's
// own tests. Other subsystems use the functions of platform/graphics_core.h.
//
// The window, its pixel size (the resolution) and its fullscreen state are not kept here: the OS
// core's window code owns them (platform/internal/os_core_state.h).
#pragma once

#include "engine/zarn_array.h"

namespace Graphics_Core
{

// =============================================================================================
// Texture and shape tables
// =============================================================================================

// Slot flags of both tables; a slot whose flags are 0 is free.
enum SlotFlags : unsigned char
{
    SLOT_PENDING = 1,        // holds data waiting for upload
    SLOT_RENDER_TARGET = 2,  // gets a framebuffer when it goes live
    SLOT_LIVE = 4,           // the OpenGL objects exist
};

struct TextureStruct
{
    int width = 0;
    int height = 0;
    int texture = -1;      // OpenGL texture name; -1 before the first upload, 0 after unloading
    int framebuffer = -1;  // render targets: framebuffer name; -1 none, 0 after unloading
    int format = 0;        // 0/8888, 1/565 or 2/4444
    unsigned char flags = 0;
    unsigned char* pixels = nullptr;    // owned: data waiting for upload, in the slot's format
    unsigned char* readback = nullptr;  // owned: read-back buffer of render targets that have one

    // Creates the OpenGL texture (and framebuffer) from the pixels: true when live afterwards.
    // Live already: true; no pixels: false. Needs the context current on this thread.
    bool MakeLive();
};

struct ShapeStruct
{
    int vertexBuffer = -1;
    int indexBuffer = -1;
    int vertexCount = 0;
    int indexCount = 0;
    int stride = 0;
    unsigned char* vertexCopy = nullptr;  // owned
    short* indexCopy = nullptr;           // owned
    unsigned char flags = 0;

    bool MakeLive();
};

extern Array<TextureStruct> gTextureList;
extern Array<ShapeStruct> gShapeList;
// Handles last bound on unit 0 and unit 1: -1 none, -2 unknown (after a frame start).
extern int gCurrentTexture[2];
extern bool gFilter;     // true: linear, false: nearest
extern bool gRecoverGL;  // keep pixels after upload and rebuild after a context loss
extern bool gIsRenderToTexture;
extern int gRenderToTextureNumber;
extern bool gThreadsEnabled;

// =============================================================================================
// Page, desktop and device state
// =============================================================================================

extern int gPageWidth;              // 800: the page in page units
extern int gPageHeight;             // 600
extern float gPageWidthMultiplier;  // 1.0: pixels per page unit for drawing and clipping
extern float gPageHeightMultiplier;
extern float gTouchWidthMultiplier;  // 1.0: pixels per page unit for pointer positions
extern float gTouchHeightMultiplier;
extern int gDesktopWidth;   // -1 until read
extern int gDesktopHeight;  // -1 until read
extern void* gSDLScreen;    // the screen marker: set once the context has been started
extern Array<Array<int> > gResolutionList;
extern unsigned char gFakeDevice;  // 0 none, 1 phone, 2 web page, 4 handheld
extern bool gFakeSmallScreen;
extern int gFakeDeviceResolutionX;
extern int gFakeDeviceResolutionY;

// =============================================================================================
// Frame, render state and matrices
// =============================================================================================

extern float gWorldMatrix[16];  // all zero until first set
extern float gViewMatrix[16];
extern float gWorkMatrix[16];  // world x view, the model-view matrix last sent
extern float gZDepth;
extern float gZNear;
extern bool gZBuffer;
extern int gStencilSize;
extern float g3DOffsetX;
extern float g3DOffsetY;
extern bool gPaused;

}  // namespace Graphics_Core
