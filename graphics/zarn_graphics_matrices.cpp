// Graphics: its copies of the core's matrices (with normalised copies and the draw, world-view
// and billboard caches), the view zoom, manual transforms, the 3D camera, depth and fog.
#include <cmath>

#include "engine/zarn_console.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"

// Scales each of the first three columns of the upper 3x3 part to length 1 and drops the
// translation. A column (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A column of zeros stays
// zero instead of dividing by zero.
void Graphics::Normalize(const Matrix& m, Matrix& out)
{
    out = m;
    for (int c = 0; c < 3; c++)
    {
        float len =
            std::sqrt(m.mData.m[0][c] * m.mData.m[0][c] + m.mData.m[1][c] * m.mData.m[1][c] +
                      m.mData.m[2][c] * m.mData.m[2][c]);
        for (int r = 0; r < 3; r++) out.mData.m[r][c] = len > 0.0f ? m.mData.m[r][c] / len : 0.0f;
    }
    // Translation sits in the fourth row, so clearing that row leaves a matrix that only turns
    // directions.
    out.mData.m[3][0] = 0.0f;
    out.mData.m[3][1] = 0.0f;
    out.mData.m[3][2] = 0.0f;
    out.mData.m[3][3] = 1.0f;
}

// Marks the four copies read from the core and the three products as out of date; the getters then
// rebuild each one on demand. Needed after camera calls, because the core works out its own
// matrices there and the copies here no longer match.
void Graphics::MatricesStale()
{
    mStaleWorld = mStaleView = mStaleProjection = mStaleViewport = true;
    mStaleDraw = mStaleWorldView = mStaleBillboard = true;
}

// Stores, normalises and uploads one of world, view or projection; the products go stale.
void Graphics::SetMatrixCore(int kind, Matrix& m, Matrix* n)
{
    // What is already batched was queued under the old matrix, so it has to be drawn before the
    // matrix changes. The other state setters here flush first for the same reason.
    FlushDrawBuffer();
    Matrix copy = m;  // m may be the stored matrix itself
    Matrix* target = kind == kMatrixView ? &mView : kind == kMatrixWorld ? &mWorld : &mProjection;
    *target = copy;
    // Done at once, so that the plain and the normalised copy stay a pair and one stale flag can
    // cover both.
    Normalize(*target, *n);
    if (kind == kMatrixView) mStaleView = false;
    if (kind == kMatrixWorld) mStaleWorld = false;
    if (kind == kMatrixProjection) mStaleProjection = false;
    mCore->SetMatrix(kind, target->mData.m);
    // The viewport is not marked, since it does not depend on these three matrices.
    mStaleDraw = mStaleWorldView = mStaleBillboard = true;
    // A matrix and the products built on it: world 0x171, view 0x272, projection 0x454.
    int own = kind == kMatrixView    ? kBuiltinViewMatrix
              : kind == kMatrixWorld ? kBuiltinWorldMatrix
                                     : kBuiltinProjectionMatrix;
    int bits = kShaderBuiltinBits[own] | kShaderBuiltinBits[own + 3] |
               kShaderBuiltinBits[kBuiltinComboMatrix] |
               kShaderBuiltinBits[kBuiltinBillboardMatrix];
    // The world-view product does not contain the projection. That is the 0x020 bit which world
    // 0x171 and view 0x272 share and projection 0x454 lacks.
    if (kind != kMatrixProjection) bits |= kShaderBuiltinBits[kBuiltinWorldViewMatrix];
    MarkShaderDirty(bits);
}

void Graphics::SetViewMatrix(Matrix& m)
{
    SetMatrixCore(kMatrixView, m, &mViewN);
}

void Graphics::SetProjectionMatrix(Matrix& m)
{
    SetMatrixCore(kMatrixProjection, m, &mProjectionN);
}

void Graphics::SetWorldMatrix(Matrix& m)
{
    SetMatrixCore(kMatrixWorld, m, &mWorldN);
}

void Graphics::SetViewMatrix()
{
    Matrix identity;
    SetViewMatrix(identity);
}

void Graphics::SetProjectionMatrix()
{
    Matrix identity;
    SetProjectionMatrix(identity);
}

void Graphics::SetWorldMatrix()
{
    Matrix identity;
    SetWorldMatrix(identity);
}

void Graphics::SetTextureMatrix(Matrix& m)
{
    FlushDrawBuffer();
    mTextureMatrix = m;
    mCore->SetMatrix(kMatrixTexture, mTextureMatrix.mData.m);
}

void Graphics::SetMultiTextureMatrix(Matrix& m)
{
    FlushDrawBuffer();
    mMultiTextureMatrix = m;
    mCore->SetMatrix(kMatrixMultiTexture, mMultiTextureMatrix.mData.m);
}

// Resets the local copy but passes the core a null pointer rather than a matrix, so a core link
// must accept null for the two texture kinds.
void Graphics::SetTextureMatrix()
{
    FlushDrawBuffer();
    mTextureMatrix.Reset();
    mCore->SetMatrix(kMatrixTexture, nullptr);
}

void Graphics::SetMultiTextureMatrix()
{
    FlushDrawBuffer();
    mMultiTextureMatrix.Reset();
    mCore->SetMatrix(kMatrixMultiTexture, nullptr);
}

// Asks the core rather than returning mTextureMatrix. A core that writes nothing leaves the
// freshly constructed matrix as the answer.
Matrix Graphics::GetTextureMatrix()
{
    Matrix m;
    mCore->GetMatrix(kMatrixTexture, m.mData.m);
    return m;
}

// Moves the centre to the origin, scales, then moves it back, so the centre stays in place. With
// scale 2 and centre (100, 50), the point (110, 50) goes to (10, 0), (20, 0) and finally (120,
// 50). The result replaces the view matrix, so repeated calls do not add up.
void Graphics::ScaleView(float scale, ZarnPoint centre)
{
    FlushDrawBuffer();
    Matrix view;
    view.SetTranslate(-centre.x, -centre.y, 0.0f);
    view.Scale(scale, scale, 1.0f);
    Matrix back;
    back.SetTranslate(centre.x, centre.y, 0.0f);
    view.Multiply(&back);
    SetViewMatrix(view);
}

// Same three steps as ScaleView with a turn about Z in the middle; it too replaces the view, so a
// zoom set earlier is lost.
void Graphics::RotateView(float angle, ZarnPoint centre)
{
    FlushDrawBuffer();
    Matrix view;
    view.SetTranslate(-centre.x, -centre.y, 0.0f);
    view.RotateZ(angle);
    Matrix back;
    back.SetTranslate(centre.x, centre.y, 0.0f);
    view.Multiply(&back);
    SetViewMatrix(view);
}

void Graphics::ScaleView(Matrix& m)
{
    FlushDrawBuffer();
    SetViewMatrix(m);
}

// Getters
// ---------------------------------------------------------------------------------------------

Matrix& Graphics::GetViewMatrix()
{
    // Reads the core only when the copy is stale and refreshes the normalised copy with it. The
    // reference is to the cached member: writing through it reaches neither the core nor the
    // products, so changes go through SetViewMatrix.
    if (mStaleView)
    {
        mCore->GetMatrix(kMatrixView, mView.mData.m);
        Normalize(mView, mViewN);
        mStaleView = false;
    }
    return mView;
}

Matrix& Graphics::GetProjectionMatrix()
{
    if (mStaleProjection)
    {
        mCore->GetMatrix(kMatrixProjection, mProjection.mData.m);
        Normalize(mProjection, mProjectionN);
        mStaleProjection = false;
    }
    return mProjection;
}

Matrix& Graphics::GetWorldMatrix()
{
    if (mStaleWorld)
    {
        mCore->GetMatrix(kMatrixWorld, mWorld.mData.m);
        Normalize(mWorld, mWorldN);
        mStaleWorld = false;
    }
    return mWorld;
}

Matrix& Graphics::GetViewMatrixN()
{
    // Called for its side effect: it refreshes mViewN together with mView when they are stale.
    GetViewMatrix();
    return mViewN;
}

Matrix& Graphics::GetProjectionMatrixN()
{
    GetProjectionMatrix();
    return mProjectionN;
}

Matrix& Graphics::GetWorldMatrixN()
{
    GetWorldMatrix();
    return mWorldN;
}

Matrix& Graphics::GetDrawMatrix()
{
    if (mStaleDraw)
    {
        // Works on a copy because Multiply changes its object, and the cached world matrix must
        // stay as it is. The order is world, view, projection; another order gives a different
        // transform.
        Matrix draw = GetWorldMatrix();
        draw.Multiply(&GetViewMatrix());
        draw.Multiply(&GetProjectionMatrix());
        mDrawMatrix = draw;
        mStaleDraw = false;
    }
    return mDrawMatrix;
}

Matrix& Graphics::GetWorldViewMatrix()
{
    if (mStaleWorldView)
    {
        Matrix wv = GetWorldMatrix();
        wv.Multiply(&GetViewMatrix());
        mWorldViewMatrix = wv;
        mStaleWorldView = false;
    }
    return mWorldViewMatrix;
}

Matrix& Graphics::GetBillboardMatrix()
{
    if (mStaleBillboard)
    {
        // Built on the world-view product, so asking for it also refreshes that cache when it is
        // stale.
        mBillboardMatrix = GetWorldViewMatrix().Billboard();
        mStaleBillboard = false;
    }
    return mBillboardMatrix;
}

Graphics::Viewport& Graphics::GetViewport()
{
    if (mStaleViewport)
    {
        float v[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        mCore->GetViewport(v);
        mViewport.x = 0.0f;
        mViewport.y = 0.0f;
        // Position and size do not come from the core: the origin is fixed at 0 and the size is
        // the page less the reserved margins, so a page 800 wide with a margin of 20 gives 780.
        // Only the near and far values, v[4] and v[5], are taken from the core's answer.
        mViewport.w = static_cast<float>(mPageWidth) - mReservedMargins.x;
        mViewport.h = static_cast<float>(mPageHeight) - mReservedMargins.y;
        mViewport.mNear = v[4];
        mViewport.mFar = v[5];
        mStaleViewport = false;
    }
    return mViewport;
}

// Manual transforms
// ---------------------------------------------------------------------------------------------

namespace
{

// Maps coordinates in -1..1 to page units, with z going to 0..depth. On an 800 by 600 page, x =
// 0.5 gives 600, while y = 0.5 gives 150, or 450 when flipped, because page y normally runs
// downwards.
Vector ToPage(Vector p, float width, float height, float depth, bool flipped)
{
    Vector out;
    out.x = (p.x * 0.5f + 0.5f) * width;
    out.y = (flipped ? (0.5f + p.y * 0.5f) : (0.5f - p.y * 0.5f)) * height;
    out.z = (p.z * 0.5f + 0.5f) * depth;
    return out;
}

}  // namespace

// Uses the matrix and viewport that Go3D saved, so it still answers for the last 3D camera after
// Go2D, but needs one Go3D call before it.
Vector Graphics::Project3D(Vector world)
{
    return ToPage(mDrawMatrix3D.ProcessPointNormalized(world), mViewport3D.w, mViewport3D.h,
                  mZDepth, mRenderingToTexture);
}

Vector Graphics::ManualTransform(Vector v)
{
    // This overload follows the current draw matrix and never flips y. The array overloads without
    // a matrix argument use the one saved by Go3D and flip when rendering to a texture.
    Vector p = GetDrawMatrix().ProcessPointNormalized(v);
    return ToPage(p, static_cast<float>(mPageWidth), static_cast<float>(mPageHeight), mZDepth,
                  false);
}

void Graphics::ManualTransform(Vector* v, int n)
{
    for (int i = 0; i < n; i++)
        v[i] = ToPage(mDrawMatrix3D.ProcessPointNormalized(v[i]), static_cast<float>(mPageWidth),
                      static_cast<float>(mPageHeight), mZDepth, mRenderingToTexture);
}

void Graphics::ManualTransform(Array<Vector>& in, Array<Vector>& out)
{
    // Sized before the loop, which writes by index; out[i] is the transform of in[i].
    out.GuaranteeSize(in.Size(), false);
    for (int i = 0; i < in.Size(); i++)
        out[i] = ToPage(mDrawMatrix3D.ProcessPointNormalized(in[i]), static_cast<float>(mPageWidth),
                        static_cast<float>(mPageHeight), mZDepth, mRenderingToTexture);
}

Vector Graphics::ManualTransform(Vector v, Matrix& m, Viewport& viewport)
{
    return ToPage(m.ProcessPointNormalized(v), viewport.w, viewport.h, mZDepth,
                  mRenderingToTexture);
}

void Graphics::ManualTransform(Vector* v, int n, Matrix& m, Viewport& viewport)
{
    for (int i = 0; i < n; i++)
        v[i] = ToPage(m.ProcessPointNormalized(v[i]), viewport.w, viewport.h, mZDepth,
                      mRenderingToTexture);
}

void Graphics::ManualTransform(Array<Vector>& in, Array<Vector>& out, Matrix& m, Viewport& viewport)
{
    out.GuaranteeSize(in.Size(), false);
    for (int i = 0; i < in.Size(); i++)
        out[i] = ToPage(m.ProcessPointNormalized(in[i]), viewport.w, viewport.h, mZDepth,
                        mRenderingToTexture);
}

// Cameras
// ---------------------------------------------------------------------------------------------

// Every matrix built-in but the world-view and billboard products.
static constexpr int kCameraBits = 0x717;

// Returns to 2D drawing: restarts the render pass, switches off fog, depth test, culling, texture
// and shader, and reapplies the requested colour. The world matrix is kept and uploaded again.
void Graphics::Go2D()
{
    MarkShaderDirty(kCameraBits);
    mIs3D = 0;
    mCore->SetMatrix(kMatrixWorld, mWorld.mData.m);
    EndRender();
    BeginRender();
    FlushDrawBuffer();
    mCore->DisableFog();
    FlushDrawBuffer();
    mCore->DisableZBuffer();
    FlushDrawBuffer();
    mCore->DisableFog();
    CullNone();
    mFillFlag = 0;
    FlushDrawBuffer();
    UnbindTexture();
    SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    mClipColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    SetColor(mRequestedColor.r, mRequestedColor.g, mRequestedColor.b, mRequestedColor.a);
    FlushDrawBuffer();
    mShader = nullptr;
    mCore->SetShader(-1);
    // Last, so that copies read before or during the restart are not trusted afterwards.
    MatricesStale();
}

// Sets the 3D camera in the core, then saves the resulting matrices, viewport and draw product in
// the 3D members. Project3D, the array transforms and ScreenPosToRay work from that snapshot, so
// later 2D matrix changes do not disturb them.
void Graphics::Go3D(Vector eye, Vector target, Vector up, float fov)
{
    MarkShaderDirty(kCameraBits | kShaderBuiltinBits[kBuiltinLookAt]);
    mIs3D = 1;
    m3DTarget = target;
    mCore->SetMatrix(kMatrixWorld, mWorld.mData.m);
    EndRender();
    // Without a requested depth buffer this only prints a warning, and the camera is still set.
    ZEnable();
    if (mRenderToSprite)
        mCore->Set3DRenderToCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y,
                                   up.z, fov);
    else
        mCore->Set3DCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z,
                           fov);
    // The core derives view and projection from eye, target and field of view, so the getters
    // below must read them back instead of returning old copies.
    MatricesStale();
    mProjection3D = GetProjectionMatrix();
    mView3D = GetViewMatrix();
    mWorld3D = GetWorldMatrix();
    mViewport3D = GetViewport();
    Matrix draw = mWorld3D;
    draw.Multiply(&mView3D);
    draw.Multiply(&mProjection3D);
    mDrawMatrix3D = draw;
    MatricesStale();
}

void Graphics::Set3DOffset(float x, float y)
{
    mCore->Set3DCameraOffset(x, y);
}

// Turns a page position into a ray from the last 3D camera, so Go3D must have run first. The
// position becomes -1..1, for example x = 600 in a viewport 800 wide gives 0.5, and is divided by
// the projection's scale.
void Graphics::ScreenPosToRay(int x, int y, Vector& origin, Vector& end)
{
    float vw = mViewport3D.w;
    float vh = mViewport3D.h;
    const float(*p)[4] = mProjection3D.mData.m;
    Matrix inverse = mView3D;
    inverse.Invert();
    const float(*v)[4] = inverse.mData.m;
    float sx = (2.0f * static_cast<float>(x) / vw - 1.0f) / p[0][0];
    float sy = (2.0f * static_cast<float>(y) / vh - 1.0f) / p[1][1];
    float a = -p[3][2] * sx;
    float b = p[3][2] * sy;
    // The third view axis enters with factor 1, so dir is not of unit length. Multiplied by
    // mZDepth, it puts every end point at the same depth along that axis, not at the same distance
    // from the eye.
    Vector dir(a * v[0][0] + b * v[1][0] + v[2][0], a * v[0][1] + b * v[1][1] + v[2][1],
               a * v[0][2] + b * v[1][2] + v[2][2]);
    // The fourth row of the inverted view matrix is the camera's position in the world.
    origin = Vector(v[3][0], v[3][1], v[3][2]);
    end =
        Vector(origin.x + mZDepth * dir.x, origin.y + mZDepth * dir.y, origin.z + mZDepth * dir.z);
}

// Depth, fog and thresholds
// ---------------------------------------------------------------------------------------------

void Graphics::RequestZ(float depth)
{
    mZNear = 1.0f;
    // Kept here as well as in the core because ToPage and ScreenPosToRay scale by it.
    mZDepth = depth;
    mCore->WantZBuffer(1.0f, depth);
}

void Graphics::RequestZ(float zNear, float depth)
{
    mZNear = zNear;
    mZDepth = depth;
    mCore->WantZBuffer(zNear, depth);
}

// Needs a depth above zero in the core, which RequestZ asks for. It also sets the depth order back
// to 0, so a ZReverse or similar has to come after it, and after Go3D, which calls it.
void Graphics::ZEnable()
{
    if (mCore->GetZDepth() > 0.0f)
    {
        FlushDrawBuffer();
        mCore->EnableZBuffer();
        FlushDrawBuffer();
        mCore->SetZOrder(0);
    }
    else
    {
        gConsole.OutText(
            "Warning: You called Graphics::EnableZBuffer without requesting a ZBuffer before "
            "startup!");
    }
}

// Switches fog off too, so code that wants fog again must call FogEnable after turning depth back
// on.
void Graphics::ZDisable()
{
    FlushDrawBuffer();
    mCore->DisableZBuffer();
    FlushDrawBuffer();
    mCore->DisableFog();
}

void Graphics::ZNormal()
{
    FlushDrawBuffer();
    mCore->SetZOrder(0);
}

void Graphics::ZReverse()
{
    FlushDrawBuffer();
    mCore->SetZOrder(1);
}

void Graphics::ZEqual()
{
    FlushDrawBuffer();
    mCore->SetZOrder(2);
}

void Graphics::ZLess()
{
    FlushDrawBuffer();
    mCore->SetZOrder(3);
}

void Graphics::ZGreaterEqual()
{
    FlushDrawBuffer();
    mCore->SetZOrder(4);
}

void Graphics::ZLessEqual()
{
    FlushDrawBuffer();
    mCore->SetZOrder(5);
}

void Graphics::ZEnableWrite()
{
    FlushDrawBuffer();
    mCore->EnableZWrites();
}

void Graphics::ZDisableWrite()
{
    FlushDrawBuffer();
    mCore->DisableZWrites();
}

float Graphics::ZDepth()
{
    // The core's own value, which may differ from the requested mZDepth.
    return mCore->GetZDepth();
}

void Graphics::FogEnable(Color color, float fogNear, float fogFar)
{
    FlushDrawBuffer();
    // The core takes the colour as one packed int, hence the cast.
    mCore->EnableFog(true, static_cast<int>(PackColor(color.r, color.g, color.b, color.a)), fogNear,
                     fogFar);
}

void Graphics::FogDisable()
{
    FlushDrawBuffer();
    mCore->DisableFog();
}

void Graphics::SetZBias(float bias)
{
    if (bias == mZBias) return;
    mZBias = bias;
    // With no shader bound, the value is only stored.
    if (mShader)
    {
        MarkShaderDirty(kShaderBuiltinBits[kBuiltinZBias]);
        FlushDrawBuffer();
    }
}

void Graphics::SetAlphaThreshold(float threshold)
{
    // An unchanged threshold skips both the shader update and the core call.
    if (threshold == mAlphaThreshold) return;
    mAlphaThreshold = threshold;
    MarkShaderDirty(kShaderBuiltinBits[kBuiltinAlphaThreshold]);
    mCore->SetAlphaThreshold(threshold);
}
