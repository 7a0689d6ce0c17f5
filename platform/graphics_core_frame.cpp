// Graphics_Core drawing side: frame start, render state, matrices, clipping, the 2D and 3D
// cameras and the immediate draws. Nothing here keeps vertex data: each draw refills the
// renderer's stream buffers. Before the renderer has started (no context yet) the calls that
// would reach OpenGL only record what they are given.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/zarn_matrix.h"
#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/render.h"

namespace Graphics_Core
{

// World and view start as all zeros, not identity, so a caller sets both through SetMatrix before
// the product in gWorkMatrix means anything. Elements 12 to 14 hold the translation.
float gWorldMatrix[16] = {};
float gViewMatrix[16] = {};
float gWorkMatrix[16] = {};
// Doubles as the switch for depth: at zero or below, clears leave depth alone and EnableZBuffer
// does nothing. Above zero it is also the far distance of the 3D camera and the z range of the 2D
// ones.
float gZDepth = 0.0f;
float gZNear = 0.0f;
bool gZBuffer = false;
int gStencilSize = 0;
float g3DOffsetX = 0.0f;
float g3DOffsetY = 0.0f;
// While set, the depth write, order and bias calls and Set3DCamera return without effect. Turning
// the depth test on or off, blending, culling and the 2D cameras do not look at it.
bool gPaused = false;

namespace
{

// The renderer's program is zero until it has started, so this is the guard that keeps the calls
// below away from OpenGL.
bool Started()
{
    return Render::gProgram != 0;
}

// The mode is picked at the moment of the call, so after gIsRenderToTexture changes, normal
// blending has to be asked for again to match the new target.
void NormalBlend()
{
    Render::SetBlend(gIsRenderToTexture ? Render::BLEND_NORMAL_TARGET : Render::BLEND_NORMAL);
}

void Normalise(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided by its length. Set3DCamera meets this when
    // eye equals target, or when up is parallel to the viewing direction.
    if (length > 0.0f)
    {
        float scale = 1.0f / length;
        v[0] *= scale;
        v[1] *= scale;
        v[2] *= scale;
    }
}

// The output must not be one of the inputs, since out[0] is written before the later lines read
// index 0. Swapping a and b flips the sign of the result.
void Cross(float const* a, float const* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The model-view matrix world x view into gWorkMatrix, uploaded.
void SendModelView()
{
    Matrix product;
    std::memcpy(product.mData.m, gWorldMatrix, sizeof(gWorldMatrix));
    Matrix view;
    std::memcpy(view.mData.m, gViewMatrix, sizeof(gViewMatrix));
    product.Multiply(&view);
    std::memcpy(gWorkMatrix, product.mData.m, sizeof(gWorkMatrix));
    // gWorkMatrix is current even before the start; only the upload waits.
    if (Started()) Render::SetModelView(gWorkMatrix);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void Initialize() {}
void EndRender() {}
void DrawTestTriangle() {}

void BeginRender()
{
    if (Started())
    {
        DeleteQueuedObjects();
        // A texture target keeps the viewport it has, as the window's size would not fit it.
        if (!gIsRenderToTexture)
            Render::SetViewport(0, 0, OS_Core::gResolutionWidth, OS_Core::gResolutionHeight);
    }
    // The record of bound textures is dropped for both units. Clear and ClearZ end in this
    // function, so it is dropped after them too. The value differs from the -1 that
    // SetRenderDefaults records.
    gCurrentTexture[0] = -2;
    gCurrentTexture[1] = -2;
}

void Clear(float r, float g, float b, float a)
{
    if (Started()) Render::Clear(r, g, b, a, gZDepth > 0.0f);
    BeginRender();
}

void ClearZ(float depth)
{
    if (gZDepth > 0.0f && Started()) Render::ClearDepth(depth);
    BeginRender();
}

// Needs a current context: unlike the setters below, it calls the renderer without asking
// Started(). Render::Startup comes first because the state calls after it rely on a started
// renderer.
void SetRenderDefaults()
{
    Render::Startup();
    Render::SetDepthTest(false);
    gZBuffer = false;
    Render::SetCull(Render::CULL_NONE);
    NormalBlend();
    Render::SetWhite(false);
    Render::SetSaturation(1.0f);
    gCurrentTexture[0] = -1;
    Render::BindTexture(0, 0, gFilter);
}

// ---------------------------------------------------------------------------------------------
// Render state
// ---------------------------------------------------------------------------------------------

void RenderNormal()
{
    if (Started()) NormalBlend();
}

void RenderAdditive()
{
    if (Started()) Render::SetBlend(Render::BLEND_ADDITIVE);
}

void RenderMultiply()
{
    if (Started()) Render::SetBlend(Render::BLEND_MULTIPLY);
}

void RenderWhite(bool on)
{
    if (Started()) Render::SetWhite(on);
}

void SetRenderWhiteColor(float* rgba)
{
    if (rgba && Started()) Render::SetWhiteColor(rgba);
}

void RenderSaturation(float saturation)
{
    if (Started()) Render::SetSaturation(saturation);
}

void RenderBlurred(float) {}
void SetAlphaThreshold(float) {}
void EnableFog(bool, int, float, float) {}
void DisableFog() {}
void Wireframe(bool) {}

void CullNone()
{
    if (Started()) Render::SetCull(Render::CULL_NONE);
}

// Clockwise faces are dropped: counter-clockwise faces are the front.
void CullCW()
{
    if (Started()) Render::SetCull(Render::CULL_FRONT_CCW);
}

void CullCCW()
{
    if (Started()) Render::SetCull(Render::CULL_FRONT_CW);
}

void EnableZBuffer()
{
    if (gZDepth <= 0.0f || !Started()) return;
    Render::SetDepthTest(true);
    gZBuffer = true;
    // Each enable puts the order back to less-or-equal, so a different SetZOrder has to follow
    // this call, not precede it.
    Render::SetDepthOrder(Render::DEPTH_LEQUAL);
}

void DisableZBuffer()
{
    if (Started()) Render::SetDepthTest(false);
    // The flag is cleared even before the start, while EnableZBuffer sets it only when the test is
    // really turned on.
    gZBuffer = false;
}

void EnableZWrites()
{
    if (!gPaused && Started()) Render::SetDepthWrites(true);
}

void DisableZWrites()
{
    if (!gPaused && Started()) Render::SetDepthWrites(false);
}

void SetZOrder(char order)
{
    // The order is cast straight to Render::DepthTest, so values outside 0 to 4 are dropped here
    // and the former order stays.
    if (gPaused || !Started() || order < 0 || order > 4) return;
    Render::SetDepthOrder(static_cast<Render::DepthTest>(order));
}

void SetZBias(float bias)
{
    if (!gPaused && Started()) Render::SetDepthBias(bias);
}

// Only records the values. PreStartup reads the depth when it chooses the context's attributes, so
// the wish must be made before that; Set3DCamera reads both on each call.
void WantZBuffer(float zNear, float zDepth)
{
    gZNear = zNear;
    gZDepth = zDepth;
}

void WantStencilBuffer(int bits)
{
    gStencilSize = bits;
}

float GetZDepth()
{
    return gZDepth;
}

// ---------------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------------

void SetMatrix(int kind, void* m)
{
    switch (kind)
    {
    case MATRIX_WORLD:
    case MATRIX_VIEW:
        if (!m) return;
        std::memcpy(kind == MATRIX_WORLD ? gWorldMatrix : gViewMatrix, m, sizeof(float) * 16);
        // The product depends on both matrices, so a change to either one rebuilds it.
        SendModelView();
        break;
    case MATRIX_PROJECTION:
        if (!m) return;
        // Before the start the matrix is written into the renderer's own copy, where GetMatrix
        // reads it back; afterwards the renderer takes it through its setter.
        if (Started())
            Render::SetProjection(static_cast<float const*>(m));
        else
            std::memcpy(Render::gProjection, m, sizeof(Render::gProjection));
        break;
    case MATRIX_TEXTURE0:
    case MATRIX_TEXTURE1:
    {
        int unit = kind == MATRIX_TEXTURE0 ? 0 : 1;
        if (Started())
            Render::SetTextureMatrix(unit, static_cast<float const*>(m));
        else if (m)
            std::memcpy(Render::gTextureMatrix[unit], m, sizeof(Render::gTextureMatrix[unit]));
        break;
    }
    default: break;
    }
}

// The buffer must hold 16 floats. An unknown kind leaves it untouched.
void GetMatrix(int kind, void* out)
{
    if (!out) return;
    float const* source = nullptr;
    switch (kind)
    {
    case MATRIX_WORLD: source = gWorldMatrix; break;
    case MATRIX_VIEW: source = gViewMatrix; break;
    case MATRIX_PROJECTION: source = Render::gProjection; break;
    case MATRIX_TEXTURE0: source = Render::gTextureMatrix[0]; break;
    case MATRIX_TEXTURE1: source = Render::gTextureMatrix[1]; break;
    default: return;
    }
    std::memcpy(out, source, sizeof(float) * 16);
}

void GetViewport(float* out)
{
    // The buffer needs six floats: x, y, width, height, then the two depth range ends. Before the
    // start nothing is written, so the caller's old values remain.
    if (!out || !Started()) return;
    int xywh[4] = {0, 0, 0, 0};
    float depthRange[2] = {0.0f, 1.0f};
    Render::GetViewport(xywh, depthRange);
    for (int i = 0; i < 4; i++) out[i] = static_cast<float>(xywh[i]);
    out[4] = depthRange[0];
    out[5] = depthRange[1];
}

// ---------------------------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------------------------

void ClipRectangle(float x1, float y1, float x2, float y2, int* xywh)
{
    // In a texture target, coordinates are taken as pixels, with no multiplier and no vertical
    // flip, which matches Make2DRenderToProjection.
    if (gIsRenderToTexture)
    {
        xywh[0] = static_cast<int>(x1);
        xywh[1] = static_cast<int>(y1);
        xywh[2] = static_cast<int>(x2) - static_cast<int>(x1);
        xywh[3] = static_cast<int>(y2) - static_cast<int>(y1);
        return;
    }
    float mw = gPageWidthMultiplier;
    float mh = gPageHeightMultiplier;
    xywh[0] = static_cast<int>(x1 * mw);
    // OpenGL counts rows from the bottom, so the page's lower edge y2 gives the origin. With an
    // 800x600 page on 1600x1200, the clip (100, 50)-(300, 200) becomes x 200, y 1200 - 400 = 800,
    // width 400, height 300.
    xywh[1] = OS_Core::gResolutionHeight - static_cast<int>(y2 * mh);
    // Subtracting truncated edges lets neighbours meet exactly. At a multiplier of 1.5, spans 1-2
    // and 2-3 get edges 1, 3 and 4, so widths 2 and 1; truncating each width would give 1 and 1
    // and leave a gap.
    xywh[2] = static_cast<int>(x2 * mw) - static_cast<int>(x1 * mw);
    xywh[3] = static_cast<int>(y2 * mh) - static_cast<int>(y1 * mh);
}

void Clip()
{
    if (Started()) Render::SetClip(false, 0, 0, 0, 0);
}

void Clip(float x1, float y1, float x2, float y2)
{
    int xywh[4];
    ClipRectangle(x1, y1, x2, y2, xywh);
    if (Started()) Render::SetClip(true, xywh[0], xywh[1], xywh[2], xywh[3]);
}

// ---------------------------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------------------------

void Make2DProjection(int w, int h, float* out)
{
    // At least 1, so that a depth of zero does not divide by zero below. Z from 0 to d maps to -1
    // to 1.
    float d = std::max(1.0f, gZDepth);
    for (int i = 0; i < 16; i++) out[i] = 0.0f;
    // For w = 800, x = 0 lands on -1 and x = 799.5 on 1. The negative y scale with the +1 offset
    // puts page row 0 at the top.
    out[0] = 2.0f / (static_cast<float>(w) - 0.5f);
    out[5] = -2.0f / (static_cast<float>(h) - 0.5f);
    out[10] = 2.0f / d;
    out[12] = -1.0f;
    out[13] = 1.0f;
    out[14] = -1.0f;
    out[15] = 1.0f;
}

void Make2DRenderToProjection(int w, int h, float* out)
{
    float d = std::max(1.0f, gZDepth);
    for (int i = 0; i < 16; i++) out[i] = 0.0f;
    out[0] = 2.0f / static_cast<float>(w);
    // Y is not flipped here, unlike in Make2DProjection: y = 0 maps to -1 and y = h to 1.
    out[5] = 2.0f / static_cast<float>(h);
    out[10] = 2.0f / d;
    out[12] = -1.0f;
    out[13] = -1.0f;
    out[14] = -1.0f;
    out[15] = 1.0f;
}

// Neither page size may be zero, as both are divisors. The page and all four multipliers are
// updated even before the start; only the projection upload waits.
void Set2DCamera(int pageWidth, int pageHeight)
{
    gPageWidth = pageWidth;
    gPageHeight = pageHeight;
    float mw = static_cast<float>(OS_Core::gResolutionWidth) / static_cast<float>(pageWidth);
    float mh = static_cast<float>(OS_Core::gResolutionHeight) / static_cast<float>(pageHeight);
    gPageWidthMultiplier = mw;
    gPageHeightMultiplier = mh;
    gTouchWidthMultiplier = mw;
    gTouchHeightMultiplier = mh;
    if (!gSDLScreen || !Started()) return;
    float projection[16];
    Make2DProjection(pageWidth, pageHeight, projection);
    Render::SetProjection(projection);
}

void Set2DRenderToCamera(int w, int h, int resolutionWidth, int resolutionHeight)
{
    if (gSDLScreen && Started())
    {
        float projection[16];
        Make2DRenderToProjection(w, h, projection);
        Render::SetProjection(projection);
    }
    // The divisor is the current page, not w and h. The touch multipliers are left alone, so
    // touches still convert by the window; a later Set2DCamera restores the page multipliers.
    gPageWidthMultiplier = static_cast<float>(resolutionWidth) / static_cast<float>(gPageWidth);
    gPageHeightMultiplier = static_cast<float>(resolutionHeight) / static_cast<float>(gPageHeight);
}

void Set3DCamera(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy,
                 float uz, float fov)
{
    if (gPaused) return;

    // Look-at: the viewing direction takes its z difference as eye minus target.
    float forward[3] = {tx - ex, ty - ey, ez - tz};
    Normalise(forward);
    float up[3] = {ux, uy, uz};
    float side[3];
    // The order of both cross products fixes the handedness. With the eye at the origin, target
    // (0, 0, -5) and up (0, 1, 0), forward is (0, 0, 1), side (1, 0, 0) and upright (0, 1, 0), so
    // the view is the identity.
    Cross(up, forward, side);
    Normalise(side);
    float upright[3];
    Cross(forward, side, upright);
    Normalise(upright);
    float eye[3] = {ex, ey, ez};
    float view[16] = {};
    for (int i = 0; i < 3; i++)
    {
        view[i * 4 + 0] = side[i];
        view[i * 4 + 1] = upright[i];
        view[i * 4 + 2] = forward[i];
    }
    // The translation is minus the eye measured along each axis, so the eye itself maps to the
    // origin.
    view[12] = -((eye[0] * side[0] + eye[1] * side[1]) + eye[2] * side[2]);
    view[13] = -((eye[0] * upright[0] + eye[1] * upright[1]) + eye[2] * upright[2]);
    view[14] = -((eye[0] * forward[0] + eye[1] * forward[1]) + eye[2] * forward[2]);
    view[15] = 1.0f;
    SetMatrix(MATRIX_VIEW, view);

    float half = fov * 0.5f * 3.14159f / 180.0f;
    float s = std::sin(half);
    float c = std::cos(half);
    float a = static_cast<float>(gPageWidth) / static_cast<float>(gPageHeight);
    float zNear = gZNear;
    float zFar = gZDepth;
    float projection[16] = {};
    // The field of view spans the shorter side of the page. For 800x600 and 90 degrees, a is 1.333
    // and c about 0.707, giving -0.530 across and -0.707 down.
    projection[0] = a > 1.0f ? -c / a : -c;
    projection[5] = a > 1.0f ? -c : -c * a;
    // This term is multiplied by view z and then divided by w, which is s times z, so the shift is
    // the same at every depth.
    projection[8] = 0.5f * g3DOffsetX / static_cast<float>(gPageWidth);
    projection[9] = 0.5f * g3DOffsetY / static_cast<float>(gPageHeight);
    // WantZBuffer must have given a nonzero depth different from zNear, or this divides by zero.
    // After the divide by w, z = zNear gives 0 and z = zFar gives 1.
    projection[10] = s / (1.0f - zNear / zFar);
    projection[11] = s;
    projection[14] = -zNear * s / (1.0f - zNear / zFar);
    SetMatrix(MATRIX_PROJECTION, projection);
}

// Takes effect at the next Set3DCamera that is not held back by gPaused; the current projection is
// not rebuilt.
void Set3DCameraOffset(float x, float y)
{
    g3DOffsetX = x;
    g3DOffsetY = y;
}

void Set3DRenderToCamera(float, float, float, float, float, float, float, float, float, float) {}

// ---------------------------------------------------------------------------------------------
// Immediate draws
// ---------------------------------------------------------------------------------------------

void DrawShape(void* vertices, int triangleCount, int stride)
{
    if (!Started()) return;
    // Triangles share no vertices here: 10 triangles read 30 vertices, each stride bytes after the
    // last.
    Render::Draw(Render::VERTEX_2D, vertices, triangleCount * 3, stride, nullptr, 0);
}

void DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangleCount, int stride)
{
    if (!Started()) return;
    if (indices)
        Render::Draw(Render::VERTEX_2D, vertices, vertexCount, stride,
                     static_cast<short const*>(indices), triangleCount * 3);
    else
        Render::Draw(Render::VERTEX_2D, vertices, vertexCount, stride, nullptr, 0);
}

void DrawShapeN(void* vertices, int triangleCount, int stride)
{
    if (!Started()) return;
    Render::Draw(Render::VERTEX_NORMAL, vertices, triangleCount * 3, stride, nullptr, 0);
}

void DrawShapeMT(void* vertices, int triangleCount, int stride)
{
    if (!Started()) return;
    Render::Draw(Render::VERTEX_MULTITEXTURE, vertices, triangleCount * 3, stride, nullptr, 0);
}

// No shape is stored, so the handle is -1 whatever is passed; DrawShapeN draws such vertices
// directly.
int CreateShapeN(void*, int, short*, int, int)
{
    return -1;
}

int CreateShapeMT(void*, int, short*, int, int)
{
    return -1;
}

void DrawIndexedShapeN(void*, void*, int, int, int) {}
void DrawIndexedShapeMT(void*, void*, int, int, int) {}
void DrawLine(void*, int, int) {}

// ---------------------------------------------------------------------------------------------
// Shader entry points of the one built-in program
// ---------------------------------------------------------------------------------------------

int CreateShader(char*, char*, Array<char*>&)
{
    return -1;
}

int GetShaderGlobalRef(int, int, char*)
{
    return -1;
}

int CreateShape(int, void*, int, short*, int)
{
    return -1;
}

// CreateShader gives out no handle but -1, so these calls accept any handle and change nothing.
void UnloadShader(int) {}
void SetShader(int) {}
void SetShaderGlobal_Matrix(int, float*) {}
void SetShaderGlobal_Float(int, float*, int) {}
void SetShaderGlobal_Int(int, int*, int) {}
void SetShaderGlobal_UInt(int, unsigned*, int) {}
// The overloads that take a leading int draw nothing; those that start with the vertex pointer do
// the drawing.
void DrawShape(int, void*, int) {}
void DrawIndexedShape(int, void*, int, void*, int) {}

}  // namespace Graphics_Core
