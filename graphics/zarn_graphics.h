// Graphics: the engine's one immediate-mode 2D drawing interface.
//
// Every screen, widget, font and sprite draws through the application's Graphics (gGraphicsPtr,
// installed on the application by InstallGraphics). All 2D primitives of a frame append to one
// vertex array of mMaxVertices Vertex2D and one 16-bit index array; the batch is handed to the
// platform graphics core only when something forces it (another texture, a render-state change,
// a clip, a matrix, the capacity check, the end of the frame), so long runs of sprites from one
// texture page become one draw call. Render-state requests (wrapping, blend, white mode,
// saturation, blur) are applied lazily by FreshenRenderMode and only when they change.
//
// Colours are packed 0xAABBGGRR (red in the low byte): each channel × 255 truncated toward zero,
// low 8 bits kept, so channels above 1 wrap (2.0 packs as 254).
//
// The files of this class:
//   zarn_graphics_startup.cpp     start-up, resolution, page size, settings keys
//   zarn_graphics_batch.cpp       construction, the batch and its flush, colour, render state,
//                                 stacks, clipping, the frame bracket
//   zarn_graphics_primitives.cpp  rectangles, quads, lines, gradients, pumps
//   zarn_graphics_textures.cpp    textures, retained shapes, render targets, the thread lock
//   zarn_graphics_matrices.cpp    matrices, the 3D camera, depth and fog
//   zarn_graphics_link.cpp        the application's link to its Graphics
//   zarn_graphics_sprites.cpp     what is read of sprites and render-target sprites
//   zarn_graphics_font.cpp        the default font
//
// Every call into the platform layer goes through a GraphicsCoreLink (zarn_graphics_corelink.h):
// the default one forwards to Graphics_Core and OS_Core; tests install a recorder.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "engine/zarn_vertex.h"

class App;
class Font;
class Image;
class RenderToSprite;
class Sprite;
class GraphicsCoreLink;
class GraphicsSettingsLink;

// Built-in globals of shader programs: values the drawing interface keeps and a bound shader
// uploads when they are marked dirty. The order is the slot order of a stage's register record;
// kShaderBuiltinBits gives each built-in's bit in the masks.
enum ShaderBuiltin : int
{
    kBuiltinWorldMatrix,
    kBuiltinViewMatrix,
    kBuiltinProjectionMatrix,
    kBuiltinWorldMatrixN,
    kBuiltinViewMatrixN,
    kBuiltinProjectionMatrixN,
    kBuiltinComboMatrix,
    kBuiltinBillboardMatrix,
    kBuiltinWorldViewMatrix,
    kBuiltinColor,
    kBuiltinZBias,
    kBuiltinAlphaThreshold,
    kBuiltinShaderData0,
    kBuiltinShaderData1,
    kBuiltinShaderData2,
    kBuiltinLookAt,
    kBuiltinTime,
    kBuiltinResolution,
    kBuiltinFlags,
    kBuiltinSaturation,
    kBuiltinCount
};
inline constexpr int kShaderBuiltinBits[kBuiltinCount] = {
    0x1,    0x2,    0x4,    0x100,   0x200,   0x400,  0x10,    0x40,    0x20,     0x800,
    0x1000, 0x2000, 0x4000, 0x20000, 0x40000, 0x8000, 0x10000, 0x80000, 0x100000, 0x200000};
// Mask bit of a stage that declares samplers (no slot).
inline constexpr int kShaderSamplerBit = 0x80;
// Bit 0 of the flag word a shader reads as "gG.flags": set while drawing into a texture.
inline constexpr int kGraphicsFlagRenderTo = 1;

// The part of a shader object that the drawing interface binds, feeds and draws through (the
// shader objects of tools/ derive from it; no shader is bound in this program). SetShader loads
// it on first use, uploads what its dirty mask marks through Rehup, and calls Activated; the
// drawing interface ORs built-in bits into the dirty mask of the bound shader as values change.
class ShaderBinding
{
public:
    // One stage's record: the mask of built-ins it declares and the location of each.
    struct StageRegisters
    {
        int mMask = 0;
        int mSlots[kBuiltinCount] = {};
    };

    virtual ~ShaderBinding() = default;
    // Loads the shader when it is first needed; nothing here.
    virtual void Load() {}
    // Binds the program and uploads the dirty built-ins of stage 0 (vertex) or 1 (pixel).
    virtual void Rehup(int stage) = 0;
    // Called after the built-ins were uploaded on activation.
    virtual void Activated() {}
    // The shader's own drawing of retained shapes and vertex lists.
    virtual void DrawShape(void* vertices, int count) = 0;
    virtual void DrawShape(void* vertices, int count, short* indices, int indexCount) = 0;
    virtual void DrawShape(int shape) = 0;

    bool mLoaded = false;
    // The core's program handle; negative when there is no program.
    int mHandle = -1;
    // Vertex stage, then pixel stage.
    StageRegisters mRegisters[2];
    // Built-in bits to upload at the next rehup; -1 means all.
    int mDirty = 0;
};

// Fills of the shared vertex records.
Vertex2D MakeVertex2D(Vector position, int color, ZarnPoint uv);
Vertex2DMT MakeVertex2DMT(Vector position, int color, ZarnPoint uv, ZarnPoint uv2);

// Packs a colour 0xAABBGGRR: each channel × 255 truncated toward zero, low 8 bits kept.
uint32_t PackColor(float r, float g, float b, float a);

class Graphics
{
public:
    struct AutoPageSize
    {
        int mResolutionWidth = 0;
        int mResolutionHeight = 0;
        float mMultiplier = 1.0f;
    };

    struct FreezeClipState
    {
        bool mFrozen = false;
        ZarnRect mFrozenRect;
    };

    // x, y, width, height, then the depth range near and far.
    struct Viewport
    {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
        float mNear = 0.0f;
        float mFar = 0.0f;
    };

    // The core matrix kinds.
    enum
    {
        kMatrixWorld = 0,
        kMatrixView = 1,
        kMatrixProjection = 2,
        kMatrixTexture = 3,
        kMatrixMultiTexture = 4,
    };

    // Texture formats handed to the core.
    enum
    {
        kFormat8888 = 0,
        kFormat565 = 1,
        kFormat4444 = 2,
    };

    // Batch modes.
    enum : unsigned char
    {
        kBatchTriangles = 0,
        kBatchIndexed = 1,
        kBatchDirect = 255,
    };

    // A core link of null uses the default one (the platform's Graphics_Core); the settings link
    // likewise (the application's settings).
    explicit Graphics(GraphicsCoreLink* core = nullptr, GraphicsSettingsLink* settings = nullptr);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    GraphicsCoreLink& Core() { return *mCore; }
    GraphicsSettingsLink& SettingsStore() { return *mSettings; }

    // --- Start-up, resolution and page size ---
    void Go();
    void SetResolution(int width, int height, bool fullscreen);
    IPoint GetHighestResolution(bool windowed = true);
    void GetAvailableResolutions(Array<IPoint>& out);
    void SetDefaultResolution(int width, int height, bool fullscreen);
    void SetDefaultResolution(bool fullscreen);
    void SetPageSize(int width, int height);
    void ForcePageSizeByWidth(int width);
    void ForcePageSizeByHeight(int height);
    void SetAutoPageSizeMultiplier(String resolution, float multiplier);
    void SystemNotify(String text);
    void Multitasking(bool active);
    void Stop();
    int Time();
    bool SuggestSaveVideoMemory(unsigned int bytes);
    bool IsSmallScreen();
    bool CanDoWindowed() { return true; }
    // A default font, made on the first call and kept for the life of the process.
    Font& TempFont();

    int GetResolutionWidth() const { return mResolutionWidth; }
    int GetResolutionHeight() const { return mResolutionHeight; }
    int GetPageWidth() const { return mPageWidth; }
    int GetPageHeight() const { return mPageHeight; }
    bool IsFullscreen() const { return mFullscreen; }

    // --- Frame bracket ---
    void BeginRender();
    void EndRender();
    void Show();
    void Clear(float r, float g, float b, float a);
    void ClearZ(float depth);
    void FlushDrawBuffer();
    void RequestMaxVertices(int vertices, int indices);
    // Makes the batch arrays at the requested size (the first flush does).
    void MakeBatchArrays();
    // The vertices a batch holds (mMaxVertices once the batch arrays are made).
    int BatchCapacity() const { return mRequestedVertices; }

    // --- Colour ---
    void SetColor(float r, float g, float b, float a);
    void SetColor(Color c) { SetColor(c.r, c.g, c.b, c.a); }
    void SetClipColor(float r, float g, float b, float a);
    Color GetColor() const { return mRequestedColor; }
    uint32_t GetPackedColor() const { return mPackedColor; }

    // --- Render state ---
    void WrapTextures() { mWrapRequest = 1; }
    void ClampTextures() { mWrapRequest = 0; }
    bool IsWrappingTextures() const { return mWrapRequest != 0; }
    void FreshenRenderMode();
    void Filter(bool linear, bool unlessZoomed);
    // Whether texture filtering is linear now (fonts restore it after their format codes).
    bool IsFilterLinear() const { return mFilter != 0; }
    void SetTexture(int texture, bool force = false);
    void SetMultiTexture(int unit, int texture, bool force = false);
    void SetMultiTextureZ(int unit, int texture);
    void RegisterFillrect(Sprite* sprite);
    void CullNone();
    void CullCCW();
    void CullCW();
    void SetSaturation(float s) { mSaturationRequest = s; }
    void SetBlur(float b) { mBlurRequest = b; }
    int GetTexture() const { return mCurrentTexture; }

    void RenderNormal()
    {
        mBlendRequest = 0;
        FreshenRenderMode();
    }
    void RenderAdditive()
    {
        mBlendRequest = 1;
        FreshenRenderMode();
    }
    void RenderMultiply()
    {
        mBlendRequest = 2;
        FreshenRenderMode();
    }
    void RenderWhite(bool on)
    {
        mWhiteRequest = on ? 1 : 0;
        FreshenRenderMode();
    }

    // --- Translation, colour and clip stacks (callers nest them strictly) ---
    void Translate(float x, float y)
    {
        mTranslate.x += x;
        mTranslate.y += y;
    }
    void Translate(ZarnPoint p) { Translate(p.x, p.y); }
    void PushTranslate() { mTranslateStack.Push(mTranslate); }
    void PopTranslate() { mTranslate = mTranslateStack.Pop(); }
    void PushColor() { mColorStack.Push(mRequestedColor); }
    void PopColor()
    {
        Color c = mColorStack.Pop();
        SetColor(c.r, c.g, c.b, c.a);
    }
    void PushClip() { mClipStack.Push(mClipRect); }
    void FreezeClip(float x, float y, float w, float h)
    {
        PushClip();
        FreezeClipState state;
        state.mFrozen = mFrozen != 0;
        state.mFrozenRect = mFrozenRect;
        mFreezeStack.Push(state);
        Clip(x, y, w, h);
        mFrozen = 1;
        mFrozenRect = mClipRect;
    }
    void UnfreezeClip()
    {
        FreezeClipState state = mFreezeStack.Pop();
        mFrozen = state.mFrozen ? 1 : 0;
        mFrozenRect = state.mFrozenRect;
        PopClip();
    }
    ZarnPoint GetTranslate() const { return mTranslate; }
    void SetTranslate(ZarnPoint p) { mTranslate = p; }
    ZarnPoint GetBaseTranslate() const { return mBaseTranslate; }
    void SetBaseTranslate(ZarnPoint p) { mBaseTranslate = p; }

    // --- Clipping ---
    void Clip(float x, float y, float w, float h);
    void Clip(ZarnRect r) { Clip(r.x, r.y, r.w, r.h); }
    void Clip();
    void PopClip();
    void ClipInto(float x, float y, float w, float h);
    void SetClip(float x, float y, float w, float h);
    ZarnRect GetClipRect() const { return mClipRect; }
    bool IsClipFrozen() const { return mFrozen != 0; }
    ZarnRect GetFrozenClipRect() const { return mFrozenRect; }

    // --- Reserved margins (left + right, top + bottom) ---
    void SetReservedMargins(float x, float y) { mReservedMargins = ZarnPoint(x, y); }
    ZarnPoint GetReservedMargins() const { return mReservedMargins; }

    // --- Vertex fills (z = 1) ---
    void SetVertex(Vertex2D& v, float x, float y, uint32_t color, float u, float vv);
    void SetVertex(Vertex2D& v, ZarnPoint p, uint32_t color, float u, float vv);
    void SetVertex(Vertex2D& v, ZarnPoint p, uint32_t color, ZarnPoint uv);
    void SetVertex(Vertex2D& v, ZarnPoint p, uint32_t color);

    // --- Batched primitives ---
    void FillRect(float x, float y, float w, float h);
    void FillRect(ZarnRect r) { FillRect(r.x, r.y, r.w, r.h); }
    void FillRectGradientV(float x, float y, float w, float h, Color top, Color bottom);
    void FillRectGradientH(float x, float y, float w, float h, Color left, Color right);
    void FillRectGradientBurst(float x, float y, float w, float h, Color inner, Color outer,
                               float burst);
    void FillQuad(QuadT<ZarnPoint>& quad);
    void FillQuad(QuadT<Vector>& quad);
    void FillQuad(QuadT<ZarnPoint>& quad, Color c0, Color c1, Color c2, Color c3);
    void DrawTexturedQuad(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv);
    void DrawTexturedQuad(QuadT<Vector>& corners, QuadT<ZarnPoint>& uv);
    void DrawTexturedQuadGradient(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, int c0, int c1,
                                  int c2, int c3);
    // Each colour × the requested colour, packed, then the packed form above.
    void DrawTexturedQuadGradient(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, Color c0,
                                  Color c1, Color c2, Color c3);
    void DrawTexturedQuadGradientV(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, Color top,
                                   Color bottom);
    void DrawTexturedQuadGradientH(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, Color left,
                                   Color right);
    void DrawLine(ZarnPoint a, ZarnPoint b, float width);
    void DrawLine(ZarnPoint a, ZarnPoint b, float width, int colorA, int colorB);
    void DrawLine(Vector a, Vector b, Vector side, float width);
    void DrawTexturedLine(ZarnPoint a, ZarnPoint b, QuadT<ZarnPoint>& uv, float width);
    void DrawTexturedLine(ZarnPoint a, ZarnPoint b, QuadT<ZarnPoint>& uv, Color colorA,
                          Color colorB, float width);
    void DrawCircle(ZarnPoint centre, float radius, float width);
    void DrawIndexedShape(int triangles, int vertexCount, int indexCount, Vertex2D* vertices,
                          short* indices);

    // --- Direct draws (bypass the batch) ---
    void DrawLine(Vector a, Vector b);
    void DrawLine(Vector a, Vector b, Color colorA, Color colorB);
    void Draw2DZLine(Vector a, Vector b, float widthA, float widthB);
    void DrawTexturedZQuad(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, float z);
    void DrawIndexedShapeTranslated(int triangles, int vertexCount, int indexCount,
                                    Vertex2D* vertices, short* indices);
    void PumpShape(Vertex2D* vertices, int triangles);
    void PumpShape(Vertex2DMT* vertices, int triangles);
    void PumpShape(Vertex2DN* vertices, int triangles);
    void PumpIndexedShape(Array<Vertex2D>& vertices, Array<short>& indices);
    void PumpIndexedShape(Vertex2D* vertices, int vertexCount, short* indices, int indexCount);
    void PumpIndexedShape(Array<Vertex2D>& vertices, int vertexCount, Array<short>& indices,
                          int indexCount);
    void PumpIndexedShape(Array<Vertex2DN>& vertices, Array<short>& indices);
    void PumpIndexedShape(Vertex2DN* vertices, int vertexCount, short* indices, int indexCount);
    void PumpIndexedShape(Array<Vertex2DN>& vertices, int vertexCount, Array<short>& indices,
                          int indexCount);
    void PumpIndexedShape(Array<Vertex2DMT>& vertices, Array<short>& indices);
    void PumpIndexedShape(Vertex2DMT* vertices, int vertexCount, short* indices, int indexCount);
    void PumpIndexedShape(Array<Vertex2DMT>& vertices, int vertexCount, Array<short>& indices,
                          int indexCount);
    void PumpCustomShape(void* vertices, int vertexCount, int stride, Array<short>& indices);

    // --- Index helpers for callers that write vertices at mCursor themselves ---
    void FinishIndexedShape(int n, ...);
    // The list is taken by reference so that a literal 0 never binds to it.
    void FinishIndexedShape(int n, va_list& args);
    void FinishIndexedShape(Array<int>& indices);
    // The same as FinishIndexedShape(n, ...): n int vertex numbers relative to the shape base.
    void FinishShape(int n, ...);

    // --- Textures, shapes and render targets ---
    void ThreadLock(bool lock);
    void Threading();
    int LoadTexture(String name);
    int LoadTexture(Image& image);
    // The RGBA 8888 texture of LoadTexture(Image&), made by handing the picture's pixel block
    // to the graphics core instead of copying it: the picture is left empty.
    int LoadTextureTakingPixels(Image& image);
    int LoadTexture565(Image& image);
    int LoadTexture4444(Image& image);
    int LoadTexture8888(int width, int height, void* pixels);
    int LoadTexture565(int width, int height, void* pixels);
    int LoadTexture4444(int width, int height, void* pixels);
    int CreateTexture(int width, int height);
    // Replaces the width x height block at (x, y) of an RGBA texture (made by CreateTexture or
    // LoadTexture8888) with pixels of 4 bytes, rows rowBytes apart, top row first; the texture
    // keeps its handle. False when nothing could be changed (see Graphics_Core::UpdateTexture).
    bool UpdateTexture(int texture, int x, int y, int width, int height, void const* pixels,
                       int rowBytes);
    int CreateRenderer(int width, int height, bool alpha, bool readback);
    void UnloadTexture(int texture);
    IPoint GetTextureDimensions(int texture);
    ZarnPoint GetTextureDimensionsF(int texture);
    int CreateShape(Vertex2D* vertices, int vertexCount, short* indices, int indexCount);
    int CreateShape(Vertex2DN* vertices, int vertexCount, short* indices, int indexCount);
    int CreateShape(Vertex2DMT* vertices, int vertexCount, short* indices, int indexCount);
    void DrawShape(int shape);
    void DrawShape(void* vertices, int triangles);
    void DrawShape(void* vertices, int vertexCount, short* indices, int indexCount);
    void UnloadShape(int shape);
    void RenderTo(RenderToSprite& target);
    void RenderTo();
    unsigned char* GetRenderToPixels();
    void SetRenderToCamera(int w, int h, int resolutionWidth, int resolutionHeight);
    bool IsRenderingToTexture() const { return mRenderingToTexture; }
    IPoint GetRenderTargetSize() const { return IPoint(mRenderTargetWidth, mRenderTargetHeight); }
    // Binds a shader (null: the core's own), loading it on first use and uploading its dirty
    // built-ins; rebinding the bound shader uploads what changed since.
    void SetShader(ShaderBinding* shader);
    ShaderBinding* GetShader() const { return mShader; }
    // Shader-data vector n (0 to 2), uploaded at once to the bound shader's stages that read it.
    void SetShaderData(int n, float a, float b, float c, float d);
    float const* GetShaderData(int n) const { return mShaderData[n < 0 || n > 2 ? 0 : n]; }

    // --- Values the built-in globals of a shader read ---
    // The drawing colour as vertices get it: the colour set times the clip colour.
    Color GetEffectiveColor() const { return mEffectiveColor; }
    float GetZBias() const { return mZBias; }
    float GetAlphaThreshold() const { return mAlphaThreshold; }
    Vector GetLookAt() const { return m3DTarget; }
    float GetSaturation() const { return mSaturationRequest; }
    // Bit 0 (kGraphicsFlagRenderTo) while drawing into a texture.
    int GetFlags() const { return mRenderingToTexture ? kGraphicsFlagRenderTo : 0; }

    // Platform constants.
    float KludgeTexels() { return 0.5f; }
    float KludgePixels() { return 0.0f; }
    bool MustPow2Textures() { return false; }
    String GetRGBOrder() { return String("bgra"); }

    // --- Matrices, 3D camera, depth and fog ---
    void SetViewMatrix(Matrix& m);
    void SetProjectionMatrix(Matrix& m);
    void SetWorldMatrix(Matrix& m);
    void SetViewMatrix();
    void SetProjectionMatrix();
    void SetWorldMatrix();
    void SetTextureMatrix(Matrix& m);
    void SetMultiTextureMatrix(Matrix& m);
    void SetTextureMatrix();
    void SetMultiTextureMatrix();
    Matrix GetTextureMatrix();
    void ScaleView(float scale, ZarnPoint centre);
    void RotateView(float angle, ZarnPoint centre);
    void ScaleView(Matrix& m);
    Matrix& GetViewMatrix();
    Matrix& GetProjectionMatrix();
    Matrix& GetWorldMatrix();
    Matrix& GetViewMatrixN();
    Matrix& GetProjectionMatrixN();
    Matrix& GetWorldMatrixN();
    Matrix& GetDrawMatrix();
    Matrix& GetWorldViewMatrix();
    Matrix& GetBillboardMatrix();
    Viewport& GetViewport();
    // A world point through the camera of the last Go3D: page x and y in its viewport (y up
    // while drawing into a texture, down on the screen) and z scaled to the requested depth.
    Vector Project3D(Vector world);
    Vector ManualTransform(Vector v);
    void ManualTransform(Vector* v, int n);
    void ManualTransform(Array<Vector>& in, Array<Vector>& out);
    Vector ManualTransform(Vector v, Matrix& m, Viewport& viewport);
    void ManualTransform(Vector* v, int n, Matrix& m, Viewport& viewport);
    void ManualTransform(Array<Vector>& in, Array<Vector>& out, Matrix& m, Viewport& viewport);
    void Go2D();
    void Go3D(Vector eye, Vector target, Vector up, float fov);
    void Set3DOffset(float x, float y);
    // The ray under a pixel: the camera point and a point Z depth further along.
    void ScreenPosToRay(int x, int y, Vector& origin, Vector& end);
    void RequestZ(float depth);
    void RequestZ(float zNear, float depth);
    void ZEnable();
    void ZDisable();
    void ZNormal();
    void ZReverse();
    void ZEqual();
    void ZLess();
    void ZGreaterEqual();
    void ZLessEqual();
    void ZEnableWrite();
    void ZDisableWrite();
    float ZDepth();
    void FogEnable(Color color, float fogNear, float fogFar);
    void FogDisable();
    void SetZBias(float bias);
    void SetAlphaThreshold(float threshold);
    // Marks every cached matrix stale (after any page camera change).
    void MatricesStale();
    // The normalised copy of a matrix: rotation without scale or translation.
    static void Normalize(const Matrix& m, Matrix& out);
    bool Is3D() const { return mIs3D != 0; }

    // --- The batch (written directly by drawing code outside this class) ---
    // The arrays are made on the first flush: mMaxVertices stays 0 until then, so every writer's
    // room check (mVertexCount + n >= mMaxVertices) flushes before it writes, and a run that
    // draws nothing (a headless tool mode) allocates none of it.
    Array<Vertex2D> mVertices;
    Vertex2D* mCursor = nullptr;
    int mVertexCount = 0;
    int mMaxVertices = 0;
    int mRequestedVertices = 0;
    int mRequestedIndices = 0;
    Array<short> mIndices;
    int mIndexCount = 0;
    int mShapeBase = 0;
    unsigned char mBatchMode = kBatchIndexed;
    // The z of every 2D vertex.
    float mVertexZ = 1.0f;

    // --- Fill-rectangle sprites ---
    unsigned char mFillrectsEnabled = 1;
    CleanArray<Sprite*> mFillSprites;
    unsigned char mFillFlag = 0;
    ZarnPoint mFillUV;

    // The settings variable "Graphics.SaveVideoMemory".
    bool mSaveVideoMemory = false;
    bool mNoShaders = false;
    int mMaxTextureSize = 1024;
    int mMaxPageHeight = 0;
    bool mAutoPageSize = true;
    float mPageMultiplier = 1.0f;
    Array<AutoPageSize> mAutoPageTable;

private:
    // Common steps of a batched primitive: reserve n vertices.
    void BeginPrimitive(int reserve, bool untextured);
    void PutVertex(float x, float y, float z, uint32_t color, float u, float v);
    void PutQuadIndices();
    void PutQuad(const ZarnPoint* corners, const uint32_t* colors, const ZarnPoint* uv);
    void DirectQuad(Vertex2D* vertices);
    void UnbindTexture();
    void MarkShaderDirty(int bits)
    {
        if (mShader) mShader->mDirty |= bits;
    }
    void SetMatrixCore(int kind, Matrix& m, Matrix* n);
    void ApplyClip(ZarnRect r);
    uint32_t PackTimesRequested(Color c) const;
    ZarnPoint FillSpriteUV(Sprite* sprite);
    int SpriteTexture(Sprite* sprite);
    int UploadImage(Image& image, int format);
    int RenderTargetTexture(RenderToSprite& target);

    GraphicsCoreLink* mCore;
    GraphicsSettingsLink* mSettings;

    // Start-up and page.
    int mResolutionWidth = 800;
    int mResolutionHeight = 600;
    bool mFullscreen = false;
    int mPageWidth = 0;
    int mPageHeight = 0;

    // Colour.
    Color mRequestedColor;
    Color mClipColor;
    Color mEffectiveColor;
    uint32_t mPackedColor = 0xFFFFFFFFu;
    unsigned char mColorHold = 0;

    // Render state: requests and what the core has.
    unsigned char mWrapRequest = 0;
    unsigned char mWrapApplied = 255;
    unsigned char mBlendRequest = 0;
    unsigned char mBlendApplied = 255;
    unsigned char mWhiteRequest = 0;
    unsigned char mWhiteApplied = 0;
    float mSaturationRequest = 1.0f;
    float mSaturationApplied = 1.0f;
    float mBlurRequest = 0.0f;
    float mBlurApplied = 0.0f;
    unsigned char mFilter = 1;
    unsigned char mCull = 0;
    int mCurrentTexture = -1;
    int mMultiTexture[5] = {-1, -1, -1, -1, -1};
    ShaderBinding* mShader = nullptr;
    float mShaderData[3][4] = {};

    // Translation and clip.
    ZarnPoint mBaseTranslate;
    ZarnPoint mTranslate;
    ZarnRect mClipRect = ZarnRect(0.0f, 0.0f, -1.0f, -1.0f);
    unsigned char mFrozen = 0;
    ZarnRect mFrozenRect;
    ZarnPoint mReservedMargins;

    Stack<Color> mColorStack;
    Stack<ZarnPoint> mTranslateStack;
    Stack<ZarnRect> mClipStack;
    Stack<FreezeClipState> mFreezeStack;
    Stack<ZarnPoint> mMarginStack;

    // Render targets.
    bool mRenderingToTexture = false;
    RenderToSprite* mRenderToSprite = nullptr;
    int mRenderTargetWidth = 0;
    int mRenderTargetHeight = 0;

    // Matrices and their normalised copies.
    Matrix mView, mViewN, mProjection, mProjectionN, mWorld, mWorldN;
    Matrix mTextureMatrix, mMultiTextureMatrix;
    Matrix mDrawMatrix, mWorldViewMatrix, mBillboardMatrix;
    Viewport mViewport;
    Matrix mProjection3D, mView3D, mDrawMatrix3D, mWorld3D;
    Viewport mViewport3D;
    bool mStaleWorld = true, mStaleView = true, mStaleProjection = true, mStaleViewport = true;
    bool mStaleDraw = true, mStaleWorldView = true, mStaleBillboard = true;
    unsigned char mIs3D = 0;
    Vector m3DTarget;
    float mZNear = 0.0f;
    float mZDepth = 0.0f;
    float mZBias = 1.0f;
    float mAlphaThreshold = 0.001f;
};

// The application's graphics (null until InstallGraphics).
extern Graphics* gGraphicsPtr;

// Makes the one Graphics of the application, links it to the application (App::SetGraphicsLink)
// and points gGraphicsPtr at it. The Graphics and its link live to the end of the process, so
// the application object may use them up to the end of its destructor. Calling it again for
// the same application returns the same Graphics.
Graphics& InstallGraphics(App* app);
// The same for a run without a display: a new Graphics on the given core (a HeadlessWindowCore,
// or a test's recorder) takes the place of the application's; it reads the default window from
// the settings as the first did. It too lives to the end of the process; each call makes a new
// one.
Graphics& InstallHeadlessGraphics(App* app, GraphicsCoreLink* core);
