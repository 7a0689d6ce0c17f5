// The calls that Graphics makes into the platform layer, gathered behind one interface so that a
// test can record exactly what the batch and the state code hand to the graphics core.
//
// These are downward calls (graphics is above the platform and the application), so they are not
// a seam of docs/seams.md: the interface exists only so that tests can stand in for the platform.
// It keeps the link shape all the same: the base class is the null implementation (it does
// nothing and answers neutral values, which is what a recorder builds on), and the owner holds
// it: each Graphics takes its core and settings links when it is made and keeps them.
//
// Every operation carries the name of the Graphics_Core (or OS_Core) function it stands for and
// takes the same arguments. DefaultGraphicsCoreLink() forwards each to the platform.
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_point.h"

class GraphicsCoreLink
{
public:
    virtual ~GraphicsCoreLink() = default;

    // --- OS core: the window ---
    virtual void OS_SetResolution(int w, int h, bool fullscreen) {}
    virtual void OS_GetResolution(int* w, int* h) {}
    // OS_Core::Query("window", record): {int width; int height; int fullscreen}.
    virtual bool OS_QueryWindow(int* record) { return false; }

    // --- Context, resolution and queries ---
    virtual void Startup() {}
    virtual void Shutdown() {}
    virtual void Initialize() {}
    virtual void SetResolution(int w, int h, bool fullscreen) {}
    virtual bool Query(const char* name) { return false; }
    virtual bool IsZoomed() { return false; }
    virtual bool IsSmallScreen() { return false; }
    virtual bool IsTooBigForWindowed(int w, int h) { return false; }
    // The (width, height) pairs of the fullscreen modes, in the platform's order.
    virtual void GetAvailableResolutions(Array<IPoint>& out) {}
    virtual long long GetVRAM() { return 0; }
    virtual void Multitasking(bool active) {}
    virtual bool IsTimeBeforeVSync(unsigned lastDraw, unsigned lastDrawTime) { return true; }
    virtual void Screenshot() {}

    // --- Frame ---
    virtual void BeginRender() {}
    virtual void EndRender() {}
    virtual void Show() {}
    virtual void Clear(float r, float g, float b, float a) {}
    virtual void ClearZ(float depth) {}

    // --- Render state ---
    virtual void Wrap() {}
    virtual void Clamp() {}
    virtual void Filter(bool linear) {}
    virtual void RenderNormal() {}
    virtual void RenderAdditive() {}
    virtual void RenderMultiply() {}
    virtual void RenderWhite(bool on) {}
    virtual void SetRenderWhiteColor(float* rgba) {}
    virtual void RenderSaturation(float s) {}
    virtual void RenderBlurred(float b) {}
    virtual void CullNone() {}
    virtual void CullCW() {}
    virtual void CullCCW() {}
    virtual void SetShader(int program) {}
    virtual void SetShaderGlobal_Float(int global, float* values, int count) {}
    virtual void SetShaderGlobal_Int(int global, int* values, int count) {}
    virtual void SetShaderGlobal_Matrix(int global, float* m) {}
    // Graphics_Core::CreateShader: the program's handle, negative on failure.
    virtual int CreateShader(char* vertexText, char* pixelText, Array<char*>& formats)
    {
        return -1;
    }
    // Graphics_Core::GetShaderGlobalRef: the location of a named global of stage 0 or 1, or -1.
    virtual int GetShaderGlobalRef(int shader, int stage, char* name) { return -1; }
    // Graphics_Core::CreateShape, DrawShape and DrawIndexedShape with a program handle first:
    // retained shapes and vertex lists drawn through a shader program.
    virtual int ShaderCreateShape(int shader, void* vertices, int count, short* indices,
                                  int indexCount)
    {
        return -1;
    }
    virtual void ShaderDrawShape(int shader, void* vertices, int count) {}
    virtual void ShaderDrawIndexedShape(int shader, void* vertices, int count, void* indices,
                                        int indexCount)
    {
    }

    // --- Textures ---
    virtual void SetTexture(int texture, char* name) {}
    virtual void SetMultiTexture(int unit, int texture, char* name) {}
    virtual int LoadTexture(int w, int h, unsigned char* rgba, int format) { return -1; }
    // Graphics_Core::AdoptTexture: a format-0 texture that takes over the block (new[]). Here
    // it is handed to LoadTexture and freed, so a link that records LoadTexture sees it too.
    virtual int AdoptTexture(int w, int h, unsigned char* rgba)
    {
        int texture = LoadTexture(w, h, rgba, 0);
        delete[] rgba;
        return texture;
    }
    virtual int CreateTexture(int w, int h, int format) { return -1; }
    virtual int CreateRenderer(int w, int h, bool alpha, bool readback) { return -1; }
    virtual void UnloadTexture(int texture) {}
    // Graphics_Core::UpdateTexture: a block of an RGBA texture replaced in place.
    virtual bool UpdateTexture(int texture, int x, int y, int w, int h, unsigned char const* rgba,
                               int rowBytes)
    {
        return false;
    }
    virtual void GetTextureDimensions(int texture, int* w, int* h) {}
    virtual void SetRenderTarget(int texture) {}
    virtual unsigned char* GetRenderTargetPixels() { return nullptr; }
    virtual void EnableThreadGraphics() {}
    virtual void ThreadLock() {}
    virtual void ThreadUnlock() {}

    // --- Shapes and drawing ---
    virtual int CreateShape(void* vertices, int vertexCount, short* indices, int indexCount,
                            int stride)
    {
        return -1;
    }
    virtual int CreateShapeN(void* vertices, int vertexCount, short* indices, int indexCount,
                             int stride)
    {
        return -1;
    }
    virtual int CreateShapeMT(void* vertices, int vertexCount, short* indices, int indexCount,
                              int stride)
    {
        return -1;
    }
    virtual void UnloadShape(int shape) {}
    virtual void DrawShape(int shape) {}
    virtual void DrawShape(void* vertices, int triangles, int stride) {}
    virtual void DrawShapeMT(void* vertices, int triangles, int stride) {}
    virtual void DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangles,
                                  int stride)
    {
    }
    virtual void DrawIndexedShapeN(void* vertices, void* indices, int vertexCount, int triangles,
                                   int stride)
    {
    }
    virtual void DrawIndexedShapeMT(void* vertices, void* indices, int vertexCount, int triangles,
                                    int stride)
    {
    }
    virtual void DrawLine(void* vertices, int lines, int stride) {}

    // --- Clipping, matrices and cameras ---
    virtual void Clip() {}
    virtual void Clip(float x1, float y1, float x2, float y2) {}
    virtual void SetMatrix(int kind, void* m) {}
    virtual void GetMatrix(int kind, void* out) {}
    virtual void GetViewport(float* out) {}
    virtual void Set2DCamera(int w, int h) {}
    virtual void Set2DRenderToCamera(int w, int h, int rw, int rh) {}
    virtual void Set3DCamera(float ex, float ey, float ez, float tx, float ty, float tz, float ux,
                             float uy, float uz, float fov)
    {
    }
    virtual void Set3DCameraOffset(float x, float y) {}
    virtual void Set3DRenderToCamera(float ex, float ey, float ez, float tx, float ty, float tz,
                                     float ux, float uy, float uz, float fov)
    {
    }

    // --- Depth, fog and thresholds ---
    virtual void WantZBuffer(float zNear, float zDepth) {}
    virtual float GetZDepth() { return 0.0f; }
    virtual void EnableZBuffer() {}
    virtual void DisableZBuffer() {}
    virtual void SetZOrder(char order) {}
    virtual void EnableZWrites() {}
    virtual void DisableZWrites() {}
    virtual void EnableFog(bool on, int color, float fogNear, float fogFar) {}
    virtual void DisableFog() {}
    virtual void SetAlphaThreshold(float threshold) {}
};

// The link to the platform's Graphics_Core and OS_Core (one shared instance).
GraphicsCoreLink* DefaultGraphicsCoreLink();

// The core of a run without a display: a window that only keeps the size and fullscreen state it
// is given, no OpenGL context, and nothing drawn. Every other operation is the null one.
class HeadlessWindowCore : public GraphicsCoreLink
{
public:
    void OS_SetResolution(int w, int h, bool fullscreen) override
    {
        mWidth = w;
        mHeight = h;
        mFullscreen = fullscreen;
    }
    void OS_GetResolution(int* w, int* h) override
    {
        if (w) *w = mWidth;
        if (h) *h = mHeight;
    }
    bool OS_QueryWindow(int* record) override
    {
        record[0] = mWidth;
        record[1] = mHeight;
        record[2] = mFullscreen ? 1 : 0;
        return true;
    }

private:
    int mWidth = 0;
    int mHeight = 0;
    bool mFullscreen = false;
};

// The settings that Graphics reads and writes (downward too, into the application's settings
// store, which the default link uses; tests hand in settings of their own).
class GraphicsSettingsLink
{
public:
    virtual ~GraphicsSettingsLink() = default;
    virtual bool Exists(const char* key) { return false; }
    virtual IPoint GetIPoint(const char* key, IPoint def) { return def; }
    virtual bool GetBool(const char* key, bool def) { return def; }
    virtual void SetIPoint(const char* key, IPoint value) {}
    virtual void SetBool(const char* key, bool value) {}
    virtual void RegisterBool(const char* key, bool* variable, bool def) {}
};

GraphicsSettingsLink* DefaultGraphicsSettingsLink();
