// Graphics_Core: the platform layer's graphics core. Free functions over static state, in four
// source units:
//   graphics_core_tables.cpp   texture and shape tables, the graphics lock
//   graphics_core_context.cpp  the window's OpenGL context, resolution, page, device queries
//   graphics_core_frame.cpp    frame, render state, matrices, cameras, clipping and drawing
//   os_picture.cpp             picture files in and out, the image-load lock (os_picture.h)
//
// Textures and static shapes are integer handles, indexes into two tables; -1 means none. The
// OpenGL objects behind them are made lazily, on the drawing thread, the first time a handle is
// bound or drawn: creating or loading a texture only fills a table slot, so loader threads (which
// take the graphics lock around it) never call OpenGL. Releasing a texture or shape from a thread
// without the context current queues its OpenGL names; the drawing thread deletes them at its
// next frame start or bind.
//
// Drawing coordinates are page units; the core scales them to pixels with the page multipliers
// (resolution / page). Vertices are handed over as raw memory in the renderer's vertex formats
// (Vertex2D of engine/zarn_vertex.h for format 0, 24 bytes).
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "platform/os_picture.h"

typedef void* SDL_GLContext;
struct SDL_Window;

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

// A blank (all zero) w x h texture; returns its handle.
int CreateTexture(int w, int h, int format);
// A texture from w x h pixels of 4 bytes (red, green, blue, alpha), converted to format; the
// caller keeps its pixels. Returns the handle.
int LoadTexture(int w, int h, unsigned char* rgba, int format);
// A format-0 (red, green, blue, alpha) texture that takes over the caller's block of w x h x 4
// bytes (allocated with new[]) as the pixels waiting for upload instead of copying them; the
// block is the slot's from then on (the caller must not touch or free it). Null pixels give
// what LoadTexture gives without pixels. Returns the handle.
int AdoptTexture(int w, int h, unsigned char* rgba);
// A render target: format 0 with alpha, 1 without; readback adds a buffer of w x h x 4 (alpha)
// or x 2 bytes for GetRenderTargetPixels.
int CreateRenderer(int w, int h, bool alpha, bool readback);
void UnloadTexture(int handle);
// Size of a slot (a handle past the table grows it and answers 0 x 0).
void GetTextureDimensions(int handle, int* w, int* h);
// Binds handle on unit 0 (-1 unbinds). The name is the caller's label and is not used.
void SetTexture(int handle, char const* name = nullptr);
// The same on unit 1; unit and name are not used.
void SetMultiTexture(int unit, int handle, char const* name = nullptr);
// Texture filtering for every later bind: linear or nearest; rebinds the current textures.
void Filter(bool linear);
// Clamp-to-edge or repeat for the texture bound on unit 0.
void Clamp();
void Wrap();
// Redirects drawing into a render target (its texture must have been bound once); -1 returns
// drawing to the window.
void SetRenderTarget(int handle);
// Reads the current render target into its read-back buffer and returns it (null when drawing
// goes to the window or the target has no read-back buffer). Rows come bottom row first.
unsigned char* GetRenderTargetPixels();
// Rebuilds after a possible context loss: calls ReloadEverything whatever active says.
void Multitasking(bool active);

// Static shapes (vertices in format 0 with the given stride, 16-bit indices).
int CreateShape(void* vertices, int vertexCount, short* indices, int indexCount, int stride);
void DrawShape(int handle);
void UnloadShape(int handle);

// The graphics lock: a recursive mutex around texture creation on loader threads and around
// each frame. EnableThreadGraphics creates it and marks threads enabled. Lock and unlock calls
// must be balanced on each thread.
void EnableThreadGraphics();
void ThreadLock();
void ThreadUnlock();

// Deletes OpenGL objects released by threads without the context; the drawing thread runs it
// at each frame start and bind. Does nothing without the context current.
void DeleteQueuedObjects();

// =============================================================================================
// Context, resolution, page and device queries
// =============================================================================================

extern int gResolutionWidth;        // 800: the drawable size in pixels
extern int gResolutionHeight;       // 600
extern int gPageWidth;              // 800: the page in page units
extern int gPageHeight;             // 600
extern float gPageWidthMultiplier;  // 1.0: pixels per page unit for drawing and clipping
extern float gPageHeightMultiplier;
extern float gTouchWidthMultiplier;  // 1.0: pixels per page unit for pointer positions
extern float gTouchHeightMultiplier;
extern int gDesktopWidth;   // -1 until read
extern int gDesktopHeight;  // -1 until read
extern SDL_Window* gWindow;
extern SDL_GLContext gContext;
extern bool gFullscreen;
extern void* gSDLScreen;  // the screen marker: set once the context has been started
extern Array<Array<int> > gResolutionList;
extern unsigned char gFakeDevice;  // 0 none, 1 phone, 2 web page, 4 handheld
extern bool gFakeSmallScreen;
extern int gFakeDeviceResolutionX;
extern int gFakeDeviceResolutionY;

// Sets the context attributes before the window exists (the OS core calls it through its
// window hooks).
void PreStartup();
// Installs the core's seams into the OS core (window hooks and window-side services). Start-up
// calls it; the program may call it before OS_Core::Startup so that PreStartup is used for the
// window. Calling it again changes nothing.
void InstallPlatformHooks();
// Fetches the window, gives it the package's icon, creates (or keeps) the context, loads the
// OpenGL entry points and sets the render defaults.
void Startup();
void Shutdown();
// Swaps the window's buffers.
void Show();
void SetResolution(int w, int h, bool fullscreen);
// The window's pixel size or fullscreen state changed.
void WindowChanged(int w, int h, bool fullscreen);
int GetPageWidth();
int GetPageHeight();
// True unless both page multipliers are exactly 1.0.
bool IsZoomed();
void ConvertTouchResolutionToPage(int* x, int* y);
void ConvertPageToResolution(int* x, int* y);
void ConvertResolutionToPage(int* x, int* y);  // does nothing
void GetDesktopSize(int* w, int* h);
bool IsTooBigForWindowed(int w, int h);
// Fullscreen sizes of the primary display, (width, height) pairs, read once.
Array<Array<int> >& GetAvailableResolutions();
// Appends (w, h) to a resolution list unless an equal pair is in it already.
void AppendResolution(Array<Array<int> >& list, int w, int h);
// "recovertextures:yes"/"recovertextures:no" switch texture recovery; true only for
// "KludgeRGBA" (case ignored).
bool Query(char const* name);
// Stores page width, page height, resolution width and resolution height (four int arguments
// after the selector), recomputes the multipliers and returns 0.
intptr_t Query(long long selector, ...);
// Applies the fake-device presets; returns 0.
int QueryFake(char const* name);
bool IsFakeDevice();
bool IsFakePhone();
bool IsFakeWeb();
bool IsSmallScreen();
int GetFakeDeviceResolutionX();
int GetFakeDeviceResolutionY();
// System memory in bytes.
long long GetVRAM();
void Screenshot();
void* ScreenshotToMemory(int* w, int* h);
bool IsTimeBeforeVSync(unsigned lastDraw, unsigned lastDrawTime);

// =============================================================================================
// Frame, render state, matrices, cameras and drawing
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

// Matrix kinds of SetMatrix and GetMatrix.
enum MatrixKind
{
    MATRIX_WORLD = 0,
    MATRIX_VIEW = 1,
    MATRIX_PROJECTION = 2,
    MATRIX_TEXTURE0 = 3,
    MATRIX_TEXTURE1 = 4,
};

void Initialize();
void BeginRender();
void EndRender();
void DrawTestTriangle();
void Clear(float r, float g, float b, float a);
void ClearZ(float depth);
void SetRenderDefaults();

void RenderNormal();
void RenderAdditive();
void RenderMultiply();
void RenderWhite(bool on);
void SetRenderWhiteColor(float* rgba);
void RenderSaturation(float saturation);
void RenderBlurred(float amount);
void SetAlphaThreshold(float threshold);
void EnableFog(bool on, int color, float fogNear, float fogFar);
void DisableFog();
void Wireframe(bool on);
void CullNone();
void CullCW();
void CullCCW();
void EnableZBuffer();
void DisableZBuffer();
void EnableZWrites();
void DisableZWrites();
void SetZOrder(char order);
void SetZBias(float bias);
void WantZBuffer(float zNear, float zDepth);
void WantStencilBuffer(int bits);
float GetZDepth();

void SetMatrix(int kind, void* m);
void GetMatrix(int kind, void* out);
// x, y, width, height, near and far depth range.
void GetViewport(float* out);

// Scissor off; or scissor to the rectangle of two corners in page units.
void Clip();
void Clip(float x1, float y1, float x2, float y2);

void Set2DCamera(int pageWidth, int pageHeight);
void Set2DRenderToCamera(int w, int h, int resolutionWidth, int resolutionHeight);
void Set3DCamera(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy,
                 float uz, float fov);
void Set3DCameraOffset(float x, float y);
void Set3DRenderToCamera(float ex, float ey, float ez, float tx, float ty, float tz, float ux,
                         float uy, float uz, float fov);

// Immediate draws (vertex format 0 unless named): triangleCount x 3 vertices as triangles.
void DrawShape(void* vertices, int triangleCount, int stride);
// With indices: triangleCount x 3 16-bit indices over vertexCount vertices; without: the
// vertexCount vertices as triangles.
void DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangleCount,
                      int stride);
void DrawShapeN(void* vertices, int triangleCount, int stride);   // vertex format 1
void DrawShapeMT(void* vertices, int triangleCount, int stride);  // vertex format 2
int CreateShapeN(void* vertices, int vertexCount, short* indices, int indexCount, int stride);
int CreateShapeMT(void* vertices, int vertexCount, short* indices, int indexCount, int stride);
void DrawIndexedShapeN(void* vertices, void* indices, int vertexCount, int triangleCount,
                       int stride);
void DrawIndexedShapeMT(void* vertices, void* indices, int vertexCount, int triangleCount,
                        int stride);
void DrawLine(void* vertices, int lineCount, int stride);

// Shader entry points: there is only the built-in program, so these do nothing or answer -1.
int CreateShader(char* vertexSource, char* fragmentSource, Array<char*>& globals);
int GetShaderGlobalRef(int shader, int kind, char* name);
int CreateShape(int shader, void* vertices, int vertexCount, short* indices, int indexCount);
void UnloadShader(int shader);
void SetShader(int shader);
void SetShaderGlobal_Matrix(int ref, float* m);
void SetShaderGlobal_Float(int ref, float* values, int count);
void SetShaderGlobal_Int(int ref, int* values, int count);
void SetShaderGlobal_UInt(int ref, unsigned* values, int count);
void DrawShape(int shader, void* vertices, int count);
void DrawIndexedShape(int shader, void* vertices, int vertexCount, void* indices, int indexCount);

// ---------------------------------------------------------------------------------------------
// The numbers behind the calls above, computed without touching OpenGL.
// ---------------------------------------------------------------------------------------------
// Scissor rectangle (x, y, width, height) of Clip(x1, y1, x2, y2) in the current state: target
// pixels when drawing into a render target, else window pixels with y flipped.
void ClipRectangle(float x1, float y1, float x2, float y2, int* xywh);
// Projection of the page camera and of the render-target camera.
void Make2DProjection(int w, int h, float* out);
void Make2DRenderToProjection(int w, int h, float* out);

}  // namespace Graphics_Core

// Rebuilds every OpenGL object from the kept data after a possible context loss (only with
// texture recovery on).
void ReloadEverything();

namespace OS_Core
{
// Reserved top and bottom screen edges in pixels (0 unless a device preset sets them).
extern int gReserveTopScreen;
extern int gReserveBottomScreen;
}  // namespace OS_Core
