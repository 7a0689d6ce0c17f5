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
// The window, its pixel size and its fullscreen state belong to the OS core (os_window.h); the
// graphics core reads them from there. The module state of the four units is in
// platform/internal/graphics_core_state.h.
//
// Drawing coordinates are page units; the core scales them to pixels with the page multipliers
// (resolution / page). Vertices are handed over as raw memory in the renderer's vertex formats
// (Vertex2D of engine/zarn_vertex.h for format 0, 24 bytes).
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "platform/os_picture.h"

namespace Graphics_Core
{

// =============================================================================================
// Texture and shape tables
// =============================================================================================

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
// Replaces the w by h block at (x, y) of an RGBA (format 0) texture with rgba (4 bytes a pixel,
// rows rowBytes apart, top row first), in place: the texture keeps its handle and its OpenGL
// name. A slot still waiting for its first upload takes the block into its waiting pixels. False
// (nothing changed) for another format, a block outside the texture, rows not a whole number of
// pixels apart, or a live texture while the context is not current on this thread.
bool UpdateTexture(int handle, int x, int y, int w, int h, unsigned char const* rgba, int rowBytes);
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

// Sets the context attributes before the window exists (OS_Core::Startup calls it): a depth
// buffer when WantZBuffer asked for one, a stencil buffer of the bits WantStencilBuffer asked.
void PreStartup();
// Takes the OS core's window, gives it the package's icon, creates (or keeps) the context, loads
// the OpenGL entry points, reads the largest texture size and sets the render defaults.
void Startup();
void Shutdown();
// Swaps the window's buffers.
void Show();
void SetResolution(int w, int h, bool fullscreen);
// The window's pixel size or fullscreen state changed (the OS core, which owns both, calls it):
// the page and touch multipliers become w / page width and h / page height.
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
// Leaves any fake-device preset: no fake device, not a small screen, no reserved screen edges.
void ClearFakeDevice();
// The largest width and height of a texture: the context's limit once Startup has read it,
// 16384 before.
int GetMaxTextureSize();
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
