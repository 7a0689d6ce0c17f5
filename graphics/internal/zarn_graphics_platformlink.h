// The GraphicsCoreLink that calls the platform: each operation calls the Graphics_Core (or
// OS_Core) function of the same name. DefaultGraphicsCoreLink() hands out one shared instance; a
// benchmark may derive from it to time single calls.
#pragma once

#include "graphics/zarn_graphics_corelink.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_window.h"

// Forwards each graphics operation straight to the static platform functions and holds no state of
// its own. Calls therefore reach the platform in exactly the order and with the values the caller
// chose; nothing is checked, cached or reordered on the way. Most methods differ from their target
// only in a cast or an argument list, while the shader shape calls select overloads under other
// names. Marking each method override makes a changed base signature a compile error instead of a
// silently unused method.
class PlatformGraphicsCoreLink : public GraphicsCoreLink
{
public:
    // Reaches OS_Core, while SetResolution below reaches Graphics_Core; neither triggers the other
    // here, so a caller wanting both must call both.
    void OS_SetResolution(int w, int h, bool fullscreen) override
    {
        OS_Core::SetResolution(w, h, fullscreen);
    }
    void OS_GetResolution(int* w, int* h) override { OS_Core::GetResolution(w, h); }
    // The query name is fixed, and any nonzero answer, negative ones included, counts as true.
    bool OS_QueryWindow(int* record) override { return OS_Core::Query("window", record) != 0; }

    // Startup, Initialize and Shutdown are passed on separately, with no check that they come in
    // order or only once.
    void Startup() override { Graphics_Core::Startup(); }
    void Shutdown() override { Graphics_Core::Shutdown(); }
    void Initialize() override { Graphics_Core::Initialize(); }
    void SetResolution(int w, int h, bool fullscreen) override
    {
        Graphics_Core::SetResolution(w, h, fullscreen);
    }
    // The cast only satisfies the platform's char* parameter. Callers may pass string literals, so
    // the platform function must not write through it.
    bool Query(const char* name) override { return Graphics_Core::Query(const_cast<char*>(name)); }
    bool IsZoomed() override { return Graphics_Core::IsZoomed(); }
    bool IsSmallScreen() override { return Graphics_Core::IsSmallScreen(); }
    bool IsTooBigForWindowed(int w, int h) override
    {
        return Graphics_Core::IsTooBigForWindowed(w, h);
    }
    // Appends to out without clearing it, so a caller that reuses an array keeps its old entries
    // in front.
    void GetAvailableResolutions(Array<IPoint>& out) override
    {
        // Bound by reference, which avoids copying the nested arrays; the list stays the
        // platform's.
        Array<Array<int> >& list = Graphics_Core::GetAvailableResolutions();
        // Each inner array needs at least two entries, width then height: {1280, 720} becomes
        // IPoint(1280, 720).
        for (int i = 0; i < list.Size(); i++) out.Add(IPoint(list[i][0], list[i][1]));
    }
    // The cast fixes the result as long long, whatever integer type the platform reports.
    long long GetVRAM() override { return static_cast<long long>(Graphics_Core::GetVRAM()); }
    void Multitasking(bool active) override { Graphics_Core::Multitasking(active); }
    bool IsTimeBeforeVSync(unsigned lastDraw, unsigned lastDrawTime) override
    {
        return Graphics_Core::IsTimeBeforeVSync(lastDraw, lastDrawTime);
    }
    void Screenshot() override { Graphics_Core::Screenshot(); }

    // No frame state is kept here, so pairing BeginRender with EndRender is up to the caller.
    void BeginRender() override { Graphics_Core::BeginRender(); }
    void EndRender() override { Graphics_Core::EndRender(); }
    void Show() override { Graphics_Core::Show(); }
    void Clear(float r, float g, float b, float a) override { Graphics_Core::Clear(r, g, b, a); }
    void ClearZ(float depth) override { Graphics_Core::ClearZ(depth); }

    void Wrap() override { Graphics_Core::Wrap(); }
    void Clamp() override { Graphics_Core::Clamp(); }
    void Filter(bool linear) override { Graphics_Core::Filter(linear); }
    void RenderNormal() override { Graphics_Core::RenderNormal(); }
    void RenderAdditive() override { Graphics_Core::RenderAdditive(); }
    void RenderMultiply() override { Graphics_Core::RenderMultiply(); }
    // The switch and its colour are independent calls; setting the colour does not turn the effect
    // on from here.
    void RenderWhite(bool on) override { Graphics_Core::RenderWhite(on); }
    void SetRenderWhiteColor(float* rgba) override { Graphics_Core::SetRenderWhiteColor(rgba); }
    void RenderSaturation(float s) override { Graphics_Core::RenderSaturation(s); }
    void RenderBlurred(float b) override { Graphics_Core::RenderBlurred(b); }
    void CullNone() override { Graphics_Core::CullNone(); }
    void CullCW() override { Graphics_Core::CullCW(); }
    void CullCCW() override { Graphics_Core::CullCCW(); }
    void SetShader(int program) override { Graphics_Core::SetShader(program); }
    // The float and int setters differ only in element type, and no conversion takes place: the
    // caller must choose the one that fits its data.
    void SetShaderGlobal_Float(int global, float* values, int count) override
    {
        Graphics_Core::SetShaderGlobal_Float(global, values, count);
    }
    void SetShaderGlobal_Int(int global, int* values, int count) override
    {
        Graphics_Core::SetShaderGlobal_Int(global, values, count);
    }
    void SetShaderGlobal_Matrix(int global, float* m) override
    {
        Graphics_Core::SetShaderGlobal_Matrix(global, m);
    }
    // The formats array goes on by reference, not as a copy, and the returned int is handed back
    // untouched, whatever it signals.
    int CreateShader(char* vertexText, char* pixelText, Array<char*>& formats) override
    {
        return Graphics_Core::CreateShader(vertexText, pixelText, formats);
    }
    int GetShaderGlobalRef(int shader, int stage, char* name) override
    {
        return Graphics_Core::GetShaderGlobalRef(shader, stage, name);
    }
    // Calls the CreateShape overload that takes the shader first. The plain CreateShape below
    // starts with the vertex pointer, and that position is what tells the two apart.
    int ShaderCreateShape(int shader, void* vertices, int count, short* indices,
                          int indexCount) override
    {
        return Graphics_Core::CreateShape(shader, vertices, count, indices, indexCount);
    }
    // Both three-argument DrawShape overloads take one pointer and two ints; the leading int
    // selects the shader version.
    void ShaderDrawShape(int shader, void* vertices, int count) override
    {
        Graphics_Core::DrawShape(shader, vertices, count);
    }
    void ShaderDrawIndexedShape(int shader, void* vertices, int count, void* indices,
                                int indexCount) override
    {
        Graphics_Core::DrawIndexedShape(shader, vertices, count, indices, indexCount);
    }

    void SetTexture(int texture, char* name) override { Graphics_Core::SetTexture(texture, name); }
    void SetMultiTexture(int unit, int texture, char* name) override
    {
        Graphics_Core::SetMultiTexture(unit, texture, name);
    }
    // The link neither copies nor frees the pixel buffer, here or in AdoptTexture; what happens to
    // it is settled by the platform function.
    int LoadTexture(int w, int h, unsigned char* rgba, int format) override
    {
        return Graphics_Core::LoadTexture(w, h, rgba, format);
    }
    int AdoptTexture(int w, int h, unsigned char* rgba) override
    {
        return Graphics_Core::AdoptTexture(w, h, rgba);
    }
    int CreateTexture(int w, int h, int format) override
    {
        return Graphics_Core::CreateTexture(w, h, format);
    }
    // Two adjacent bools: swapping alpha and readback would still compile, so keep their order
    // when editing.
    int CreateRenderer(int w, int h, bool alpha, bool readback) override
    {
        return Graphics_Core::CreateRenderer(w, h, alpha, readback);
    }
    void UnloadTexture(int texture) override { Graphics_Core::UnloadTexture(texture); }
    bool UpdateTexture(int texture, int x, int y, int w, int h, unsigned char const* rgba,
                       int rowBytes) override
    {
        return Graphics_Core::UpdateTexture(texture, x, y, w, h, rgba, rowBytes);
    }
    void GetTextureDimensions(int texture, int* w, int* h) override
    {
        Graphics_Core::GetTextureDimensions(texture, w, h);
    }
    void SetRenderTarget(int texture) override { Graphics_Core::SetRenderTarget(texture); }
    // Only the pointer type changes; the caller gets the platform's own address, not a copy of the
    // pixels.
    unsigned char* GetRenderTargetPixels() override
    {
        return static_cast<unsigned char*>(Graphics_Core::GetRenderTargetPixels());
    }
    void EnableThreadGraphics() override { Graphics_Core::EnableThreadGraphics(); }
    // There is no guard object, so each ThreadLock needs a ThreadUnlock on every path out of the
    // caller.
    void ThreadLock() override { Graphics_Core::ThreadLock(); }
    void ThreadUnlock() override { Graphics_Core::ThreadUnlock(); }

    // Here each count follows its array, whereas the indexed draw calls take both pointers first
    // and then count triangles instead of indices.
    int CreateShape(void* vertices, int vertexCount, short* indices, int indexCount,
                    int stride) override
    {
        return Graphics_Core::CreateShape(vertices, vertexCount, indices, indexCount, stride);
    }
    int CreateShapeN(void* vertices, int vertexCount, short* indices, int indexCount,
                     int stride) override
    {
        return Graphics_Core::CreateShapeN(vertices, vertexCount, indices, indexCount, stride);
    }
    // The three creation calls share one parameter list, so the compiler cannot notice a call to
    // the wrong variant.
    int CreateShapeMT(void* vertices, int vertexCount, short* indices, int indexCount,
                      int stride) override
    {
        return Graphics_Core::CreateShapeMT(vertices, vertexCount, indices, indexCount, stride);
    }
    void UnloadShape(int shape) override { Graphics_Core::UnloadShape(shape); }
    // Draws by the handle alone, while the overload below takes raw vertices. A derived class that
    // overrides just one of them hides the other for calls made through its own type; calls
    // through the base still find both.
    void DrawShape(int shape) override { Graphics_Core::DrawShape(shape); }
    void DrawShape(void* vertices, int triangles, int stride) override
    {
        Graphics_Core::DrawShape(vertices, triangles, stride);
    }
    void DrawShapeMT(void* vertices, int triangles, int stride) override
    {
        Graphics_Core::DrawShapeMT(vertices, triangles, stride);
    }
    void DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangles,
                          int stride) override
    {
        Graphics_Core::DrawIndexedShape(vertices, indices, vertexCount, triangles, stride);
    }
    void DrawIndexedShapeN(void* vertices, void* indices, int vertexCount, int triangles,
                           int stride) override
    {
        Graphics_Core::DrawIndexedShapeN(vertices, indices, vertexCount, triangles, stride);
    }
    void DrawIndexedShapeMT(void* vertices, void* indices, int vertexCount, int triangles,
                            int stride) override
    {
        Graphics_Core::DrawIndexedShapeMT(vertices, indices, vertexCount, triangles, stride);
    }
    // The count is in lines, not in vertices.
    void DrawLine(void* vertices, int lines, int stride) override
    {
        Graphics_Core::DrawLine(vertices, lines, stride);
    }

    // Two overloads again: a derived class overriding one Clip hides the other from callers using
    // the derived type.
    void Clip() override { Graphics_Core::Clip(); }
    void Clip(float x1, float y1, float x2, float y2) override
    {
        Graphics_Core::Clip(x1, y1, x2, y2);
    }
    // The matrix is an untyped pointer, so the compiler cannot check its element type or size;
    // kind and buffer must match what the platform expects.
    void SetMatrix(int kind, void* m) override { Graphics_Core::SetMatrix(kind, m); }
    void GetMatrix(int kind, void* out) override { Graphics_Core::GetMatrix(kind, out); }
    void GetViewport(float* out) override { Graphics_Core::GetViewport(out); }
    void Set2DCamera(int w, int h) override { Graphics_Core::Set2DCamera(w, h); }
    void Set2DRenderToCamera(int w, int h, int rw, int rh) override
    {
        Graphics_Core::Set2DRenderToCamera(w, h, rw, rh);
    }
    // Ten floats in a row: their order is the whole contract, and a swapped pair would compile
    // without complaint.
    void Set3DCamera(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy,
                     float uz, float fov) override
    {
        Graphics_Core::Set3DCamera(ex, ey, ez, tx, ty, tz, ux, uy, uz, fov);
    }
    void Set3DCameraOffset(float x, float y) override { Graphics_Core::Set3DCameraOffset(x, y); }
    void Set3DRenderToCamera(float ex, float ey, float ez, float tx, float ty, float tz, float ux,
                             float uy, float uz, float fov) override
    {
        Graphics_Core::Set3DRenderToCamera(ex, ey, ez, tx, ty, tz, ux, uy, uz, fov);
    }

    void WantZBuffer(float zNear, float zDepth) override
    {
        Graphics_Core::WantZBuffer(zNear, zDepth);
    }
    float GetZDepth() override { return Graphics_Core::GetZDepth(); }
    // Use of the buffer and writing to it are separate switches; changing one sends nothing for
    // the other.
    void EnableZBuffer() override { Graphics_Core::EnableZBuffer(); }
    void DisableZBuffer() override { Graphics_Core::DisableZBuffer(); }
    // An int argument is narrowed to char without an error: with 8-bit chars, 300 arrives as 44.
    void SetZOrder(char order) override { Graphics_Core::SetZOrder(order); }
    void EnableZWrites() override { Graphics_Core::EnableZWrites(); }
    void DisableZWrites() override { Graphics_Core::DisableZWrites(); }
    // The on flag is passed along as it is; a false value is not turned into a DisableFog call.
    void EnableFog(bool on, int color, float fogNear, float fogFar) override
    {
        Graphics_Core::EnableFog(on, color, fogNear, fogFar);
    }
    void DisableFog() override { Graphics_Core::DisableFog(); }
    void SetAlphaThreshold(float threshold) override
    {
        Graphics_Core::SetAlphaThreshold(threshold);
    }
};
