// Graphics: construction, the vertex batch and its flush, the drawing colour, the render-state
// requests, the fill-rectangle sprites, clipping and the frame bracket.
#include <cmath>
#include <cstdint>

#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/internal/zarn_graphics_tables.h"

// Batches 2D vertices into one shared array and hands them to the core link in as few draws as
// possible. Since the core draws a batch under whatever state it then holds, the setters flush
// queued vertices before changing that state. Wrap, blend, white, saturation and blur are only
// recorded as requests, which FreshenRenderMode compares with the applied values and sends on.
// Colour normally travels packed in the vertices. BeginRender puts colour, clip, textures and
// modes back to defaults, and EndRender draws what is left and unbinds. Index4Array cuts a
// four-corner quad into two triangles sharing edge 1-2.
const short Index4Array[6] = {0, 1, 2, 2, 1, 3};

namespace
{

// One channel: × 255, truncated toward zero, low 8 bits. Values past the range of a 64-bit
// integer (and NaN) pack as 0 rather than invoking an undefined conversion.
uint32_t PackChannel(float value)
{
    float scaled = value * 255.0f;
    // Comparisons with NaN are false, so the negated form rejects NaN along with values that are
    // too large.
    if (!(scaled > -9.0e18f && scaled < 9.0e18f)) return 0;
    // Out-of-range channels wrap instead of saturating: 0.5 gives 127, but 1.5 gives 382, whose
    // low byte is 126.
    return static_cast<uint32_t>(static_cast<int64_t>(scaled)) & 0xFFu;
}

}  // namespace

uint32_t PackColor(float r, float g, float b, float a)
{
    // Red takes the lowest byte and alpha the highest, so opaque red packs to 0xFF0000FF.
    return PackChannel(r) | (PackChannel(g) << 8) | (PackChannel(b) << 16) | (PackChannel(a) << 24);
}

Vertex2D MakeVertex2D(Vector position, int color, ZarnPoint uv)
{
    Vertex2D v;
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    // The cast keeps the bit pattern, so an int colour of -1 becomes 0xFFFFFFFF, opaque white.
    v.color = static_cast<uint32_t>(color);
    v.u = uv.x;
    v.v = uv.y;
    return v;
}

Vertex2DMT MakeVertex2DMT(Vector position, int color, ZarnPoint uv, ZarnPoint uv2)
{
    Vertex2DMT v;
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    v.color = static_cast<uint32_t>(color);
    v.u = uv.x;
    v.v = uv.y;
    v.u2 = uv2.x;
    v.v2 = uv2.y;
    return v;
}

Graphics::Graphics(GraphicsCoreLink* core, GraphicsSettingsLink* settings)
    : mCore(core ? core : DefaultGraphicsCoreLink()),
      mSettings(settings ? settings : DefaultGraphicsSettingsLink())
{
    mEffectiveColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mPackedColor = PackColor(1.0f, 1.0f, 1.0f, 1.0f);
    RequestMaxVertices(10000, -1);
}

Graphics::~Graphics()
{
    // Another instance may have become the global one, so the pointer is cleared only when it
    // still refers to this object.
    if (gGraphicsPtr == this) gGraphicsPtr = nullptr;
}

void Graphics::RequestMaxVertices(int vertices, int indices)
{
    mRequestedVertices = vertices;
    // An index count of -1 means four per vertex, so the constructor's 10000 vertices ask for
    // 40000 indices.
    mRequestedIndices = indices == -1 ? 4 * vertices : indices;
    // Before the first flush the arrays are made there, at this size.
    if (mMaxVertices == 0 && mVertices.Size() == 0) return;
    MakeBatchArrays();
}

void Graphics::MakeBatchArrays()
{
    mMaxVertices = mRequestedVertices;
    // At least one element is requested because the cursor needs an element 0 to point at, and
    // because FlushDrawBuffer takes an empty array to mean the arrays were never made.
    mVertices.GuaranteeSize(mRequestedVertices > 0 ? mRequestedVertices : 1, false);
    mIndices.GuaranteeSize(mRequestedIndices, false);
    // The arrays may have moved: the cursor follows the vertices written so far.
    mCursor = &mVertices[0] + mVertexCount;
}

void Graphics::FlushDrawBuffer()
{
    // The first flush only creates the arrays; nothing can have been queued before that.
    if (mVertices.Size() == 0)
    {
        MakeBatchArrays();
        return;
    }
    if (mVertexCount > 0)
    {
        // The core takes triangle counts, and integer division drops an incomplete last one: 7
        // vertices in triangle mode draw 2 triangles.
        if (mBatchMode == kBatchTriangles)
            mCore->DrawShape(&mVertices[0], mVertexCount / 3, sizeof(Vertex2D));
        else if (mBatchMode == kBatchIndexed)
            mCore->DrawIndexedShape(&mVertices[0], &mIndices[0], mVertexCount, mIndexCount / 3,
                                    sizeof(Vertex2D));
    }
    // The counts reset whatever the batch mode, so every flush leaves an empty batch with the
    // cursor at its start.
    mVertexCount = 0;
    mIndexCount = 0;
    mCursor = &mVertices[0];
}

// Colour
// ---------------------------------------------------------------------------------------------

void Graphics::SetColor(float r, float g, float b, float a)
{
    // While the hold is set, colour changes are ignored, including the recomputation SetClipColor
    // asks for; BeginRender therefore releases the hold before setting white.
    if (mColorHold) return;
    MarkShaderDirty(kShaderBuiltinBits[kBuiltinColor]);
    // Only alpha is clamped. Red, green and blue keep their values and can wrap in PackChannel.
    if (a < 0.0f) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    // The request is stored without the clip colour so that SetClipColor can recompute from it
    // without compounding: red 0.8 under clip 0.5 gives 0.4, and returning the clip to 1 gives 0.8
    // again.
    mRequestedColor = Color(r, g, b, a);
    mEffectiveColor = Color(r * mClipColor.r, g * mClipColor.g, b * mClipColor.b, a * mClipColor.a);
    mPackedColor =
        PackColor(mEffectiveColor.r, mEffectiveColor.g, mEffectiveColor.b, mEffectiveColor.a);
    // In white mode the core holds the colour as state, so vertices queued under the old colour
    // must be drawn before it changes.
    if (mWhiteRequest)
    {
        FlushDrawBuffer();
        mCore->SetRenderWhiteColor(&mEffectiveColor.r);
    }
}

void Graphics::SetClipColor(float r, float g, float b, float a)
{
    mClipColor = Color(r, g, b, a);
    SetColor(mRequestedColor.r, mRequestedColor.g, mRequestedColor.b, mRequestedColor.a);
}

uint32_t Graphics::PackTimesRequested(Color c) const
{
    // Multiplies by the requested colour, not the effective one, so the clip colour plays no part
    // in the result.
    return PackColor(c.r * mRequestedColor.r, c.g * mRequestedColor.g, c.b * mRequestedColor.b,
                     c.a * mRequestedColor.a);
}

// Render state
// ---------------------------------------------------------------------------------------------

void Graphics::FreshenRenderMode()
{
    // Each block flushes before calling the core, so queued vertices keep the old mode. Several
    // requests made between two calls collapse into the last one, and an unchanged request costs
    // no flush.
    if (mWrapRequest != mWrapApplied)
    {
        FlushDrawBuffer();
        if (mWrapRequest == 1)
            mCore->Wrap();
        else if (mWrapRequest == 0)
            mCore->Clamp();
        mWrapApplied = mWrapRequest;
    }
    if (mBlendRequest != mBlendApplied)
    {
        FlushDrawBuffer();
        if (mBlendRequest == 2)
            mCore->RenderMultiply();
        else if (mBlendRequest == 1)
            mCore->RenderAdditive();
        else if (mBlendRequest == 0)
            mCore->RenderNormal();
        mBlendApplied = mBlendRequest;
    }
    if (mWhiteRequest != mWhiteApplied)
    {
        FlushDrawBuffer();
        // The colour is sent before the mode switches because SetColor passes it on only while
        // white is requested; a colour set earlier would not have reached the core.
        mCore->SetRenderWhiteColor(&mEffectiveColor.r);
        mCore->RenderWhite(mWhiteRequest != 0);
        mWhiteApplied = mWhiteRequest;
    }
    if (mSaturationRequest != mSaturationApplied)
    {
        FlushDrawBuffer();
        mCore->RenderSaturation(mSaturationRequest);
        mSaturationApplied = mSaturationRequest;
    }
    if (mBlurRequest != mBlurApplied)
    {
        FlushDrawBuffer();
        mCore->RenderBlurred(mBlurRequest);
        mBlurApplied = mBlurRequest;
    }
}

void Graphics::Filter(bool linear, bool unlessZoomed)
{
    if (unlessZoomed && mCore->IsZoomed()) return;
    FlushDrawBuffer();
    mCore->Filter(linear);
    mFilter = linear ? 1 : 0;
}

void Graphics::SetTexture(int texture, bool force)
{
    mFillFlag = 0;
    // An untextured request can keep the current texture bound and point the fill UV into that
    // texture's fill sprite. Going from texture 5 to -1 and back to 5 then needs no flush, because
    // mCurrentTexture stays 5. Passing force skips this and really unbinds.
    if (texture == -1 && mFillrectsEnabled && mCurrentTexture >= 0 && !force)
    {
        Sprite* fill = mFillSprites[mCurrentTexture];
        if (fill)
        {
            mFillFlag = 1;
            mFillUV = FillSpriteUV(fill);
            return;
        }
    }
    if (force || texture != mCurrentTexture)
    {
        FlushDrawBuffer();
        mCore->SetTexture(texture, nullptr);
        Sprite* fill = texture >= 0 ? mFillSprites[texture] : nullptr;
        mFillUV = fill ? FillSpriteUV(fill) : ZarnPoint(0.0f, 0.0f);
    }
    mCurrentTexture = texture;
}

void Graphics::SetMultiTexture(int unit, int texture, bool force)
{
    mFillFlag = 0;
    // Units 1 to 4 have their own slot and any other number shares slot 0, while the core still
    // receives the unit as given.
    int slot = (unit >= 1 && unit <= 4) ? unit : 0;
    if (force || mMultiTexture[slot] != texture)
    {
        FlushDrawBuffer();
        mCore->SetMultiTexture(unit, texture, nullptr);
    }
    mMultiTexture[slot] = texture;
}

void Graphics::SetMultiTextureZ(int unit, int texture)
{
    mFillFlag = 0;
    FlushDrawBuffer();
    char z[] = "z";
    mCore->SetMultiTexture(unit, texture, z);
    int slot = (unit >= 1 && unit <= 4) ? unit : 0;
    // Recording -1 makes the next SetMultiTexture with a real texture number bind it instead of
    // treating it as already set.
    mMultiTexture[slot] = -1;
}

void Graphics::RegisterFillrect(Sprite* sprite)
{
    if (!sprite) return;
    int texture = SpriteTexture(sprite);
    // A later sprite on the same texture replaces the earlier one. SetTexture hands the stored
    // pointer to FillSpriteUV, so the sprite must outlive its entry.
    if (texture >= 0) mFillSprites[texture] = sprite;
}

void Graphics::CullNone()
{
    // The flush happens only when the mode changes, but the core call is made every time. The
    // recorded values are 0 for none, 1 for CCW and 2 for CW.
    if (mCull != 0) FlushDrawBuffer();
    mCull = 0;
    mCore->CullNone();
}

void Graphics::CullCCW()
{
    if (mCull != 1) FlushDrawBuffer();
    mCull = 1;
    mCore->CullCCW();
}

void Graphics::CullCW()
{
    if (mCull != 2) FlushDrawBuffer();
    mCull = 2;
    mCore->CullCW();
}

// Does not flush, so callers must do so first or queued vertices would be drawn without their
// texture.
void Graphics::UnbindTexture()
{
    mCore->SetTexture(-1, nullptr);
    mFillUV = ZarnPoint(0.0f, 0.0f);
    mCurrentTexture = -1;
}

// Clipping
// ---------------------------------------------------------------------------------------------

// Steps shared by the clip forms: the corners through the view matrix, the scissor, the record.
void Graphics::ApplyClip(ZarnRect r)
{
    // The size becomes an opposite corner for the transform and is derived again afterwards: x 10,
    // width 30 gives edges 10 and 40, which a doubling view turns into 20 and 80, recorded as
    // width 60.
    ZarnPoint corners[2] = {ZarnPoint(r.x, r.y), ZarnPoint(r.x + r.w, r.y + r.h)};
    mView.ProcessPoints(corners, 2);
    mCore->Clip(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    mClipRect = ZarnRect(corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                         corners[1].y - corners[0].y);
}

void Graphics::Clip(float x, float y, float w, float h)
{
    FlushDrawBuffer();
    if (w < 0.0f || h < 0.0f)
    {
        // A width of -1 marks "no clip"; ClipInto tests for exactly this value.
        mClipRect = mFrozen ? mFrozenRect : ZarnRect(0.0f, 0.0f, -1.0f, -1.0f);
        mCore->Clip();
        return;
    }
    ZarnRect r(x + mTranslate.x, y + mTranslate.y, w, h);
    if (mFrozen) r = r.GetClipInto(mFrozenRect);
    ApplyClip(r);
}

void Graphics::Clip()
{
    FlushDrawBuffer();
    mClipRect = mFrozen ? mFrozenRect : ZarnRect(0.0f, 0.0f, -1.0f, -1.0f);
    mCore->Clip();
}

void Graphics::PopClip()
{
    ZarnRect s = mClipStack.Pop();
    // Clip adds the translation, so it is subtracted here first: a saved x of 110 under a
    // translation of 10 is passed as 100 and ends at 110. A saved "no clip" has negative size and
    // switches clipping off.
    Clip(s.x - mTranslate.x, s.y - mTranslate.y, s.w, s.h);
}

void Graphics::ClipInto(float x, float y, float w, float h)
{
    ZarnRect current = mClipRect;
    current.x -= mReservedMargins.x * 0.5f;
    current.y -= mReservedMargins.y * 0.5f;
    if (current.w == -1.0f)
    {
        Clip(x, y, w, h);
        return;
    }
    FlushDrawBuffer();
    // An empty request leaves the current clip in place, unlike Clip, which applies a zero size.
    if (w <= 0.0f || h <= 0.0f) return;
    ZarnRect r(x + mTranslate.x, y + mTranslate.y, w, h);
    r = r.GetClipInto(current);
    if (mFrozen) r = r.GetClipInto(mFrozenRect);
    ApplyClip(r);
}

void Graphics::SetClip(float x, float y, float w, float h)
{
    FlushDrawBuffer();
    // Takes untranslated coordinates and ignores the frozen rectangle; a size of zero or less
    // changes nothing.
    if (w > 0.0f && h > 0.0f) ApplyClip(ZarnRect(x, y, w, h));
}

// The frame bracket
// ---------------------------------------------------------------------------------------------

void Graphics::BeginRender()
{
    // The static is shared by all instances, so the core is initialised once per process, by
    // whichever object begins a frame first.
    static bool aFirstTime = true;
    if (aFirstTime)
    {
        aFirstTime = false;
        mCore->Initialize();
    }

    mRenderingToTexture = false;
    mCore->DisableZBuffer();
    mCore->Set2DCamera(mPageWidth, mPageHeight);
    MatricesStale();
    mCore->BeginRender();

    mShader = nullptr;
    mBatchMode = kBatchIndexed;
    mColorHold = 0;
    mFillFlag = 0;

    FlushDrawBuffer();
    UnbindTexture();
    for (int unit = 1; unit <= 4; unit++)
    {
        FlushDrawBuffer();
        mCore->SetMultiTexture(unit, -1, nullptr);
        mMultiTexture[unit] = -1;
    }

    if (mZBias != 1.0f) SetZBias(1.0f);

    // The clip colour must be reset before SetColor, or last frame's tint would be multiplied into
    // the white.
    mClipColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    SetColor(1.0f, 1.0f, 1.0f, 1.0f);

    if (!mCore->IsZoomed())
    {
        FlushDrawBuffer();
        mCore->Filter(true);
        mFilter = 1;
    }

    // Only a request; it reaches the core with the first FreshenRenderMode call below.
    mWrapRequest = 1;

    SetViewMatrix();
    SetWorldMatrix();
    SetTextureMatrix();
    SetMultiTextureMatrix();

    mTranslate = ZarnPoint(mBaseTranslate.x + mReservedMargins.x * 0.5f,
                           mBaseTranslate.y + mReservedMargins.y * 0.5f);

    FlushDrawBuffer();
    mClipRect = mFrozen ? mFrozenRect : ZarnRect(0.0f, 0.0f, -1.0f, -1.0f);
    mCore->Clip();
    mFrozen = 0;
    mFrozenRect = mClipRect;

    mBlendRequest = 0;
    FreshenRenderMode();
    mWhiteRequest = 0;
    FreshenRenderMode();
    mSaturationRequest = 1.0f;
    FreshenRenderMode();

    if (mCull != 0)
    {
        FlushDrawBuffer();
        mCull = 0;
    }
    mCore->CullNone();

    FlushDrawBuffer();
}

void Graphics::EndRender()
{
    // Must precede UnbindTexture, so the last batch is drawn with its texture and shader still
    // set.
    FlushDrawBuffer();
    mFillFlag = 0;
    UnbindTexture();
    FlushDrawBuffer();
    mShader = nullptr;
    mCore->SetShader(-1);
    mCore->EndRender();
}

void Graphics::Show()
{
    float mx = mReservedMargins.x;
    float my = mReservedMargins.y;
    if (mx != 0.0f || my != 0.0f)
    {
        BeginRender();
        // BeginRender shifted the origin by half the margins; taking that off lets the bars be
        // placed from the page edge.
        mTranslate.x -= mx * 0.5f;
        mTranslate.y -= my * 0.5f;
        SetColor(0.0f, 0.0f, 0.0f, 1.0f);
        float pw = static_cast<float>(mPageWidth);
        float ph = static_cast<float>(mPageHeight);
        if (my != 0.0f)
        {
            FillRect(0.0f, 0.0f, pw, my * 0.5f);
            // The far bars start one unit early and are one longer: with page height 600 and
            // margin 40, this one runs from 579 to 600.
            FillRect(0.0f, ph - 1.0f - my * 0.5f, pw, my * 0.5f + 1.0f);
        }
        if (mx != 0.0f)
        {
            FillRect(0.0f, 0.0f, mx * 0.5f, ph);
            FillRect(pw - 1.0f - mx * 0.5f, 0.0f, mx * 0.5f + 1.0f, ph);
        }
        mTranslate = ZarnPoint(mBaseTranslate.x + mx * 0.5f, mBaseTranslate.y + my * 0.5f);
        EndRender();
    }
    mCore->Show();
}

void Graphics::Clear(float r, float g, float b, float a)
{
    FlushDrawBuffer();
    mCore->Clear(r, g, b, a);
}

void Graphics::ClearZ(float depth)
{
    FlushDrawBuffer();
    // The depth clear happens between two frame brackets, so callers lose their colour, clip,
    // texture, blend and translation to BeginRender's defaults.
    EndRender();
    mCore->ClearZ(depth);
    BeginRender();
}

// Vertex fills
// ---------------------------------------------------------------------------------------------

void Graphics::SetVertex(Vertex2D& v, float x, float y, uint32_t color, float u, float vv)
{
    v.x = x;
    v.y = y;
    // Depth is fixed at 1 here, whereas MakeVertex2D takes it from the position.
    v.z = 1.0f;
    v.color = color;
    v.u = u;
    v.v = vv;
}

void Graphics::SetVertex(Vertex2D& v, ZarnPoint p, uint32_t color, float u, float vv)
{
    SetVertex(v, p.x, p.y, color, u, vv);
}

void Graphics::SetVertex(Vertex2D& v, ZarnPoint p, uint32_t color, ZarnPoint uv)
{
    SetVertex(v, p.x, p.y, color, uv.x, uv.y);
}

void Graphics::SetVertex(Vertex2D& v, ZarnPoint p, uint32_t color)
{
    // Uses the fill UV left by the last texture change, so the texture must be set before such
    // vertices are written.
    SetVertex(v, p.x, p.y, color, mFillUV.x, mFillUV.y);
}
