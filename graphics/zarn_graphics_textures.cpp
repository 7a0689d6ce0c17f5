// Graphics: the graphics lock, textures (with the 16-bit file search), retained shapes, render
// targets and the shader binding.
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/zarn_image.h"

namespace
{

// Holds the core's graphics lock for one resource call.
class CoreLock
{
public:
    // Locking in the constructor and unlocking in the destructor releases the lock on every return
    // path, including `return mCore->...`, where the call finishes before the unlock.
    explicit CoreLock(GraphicsCoreLink& core) : mCore(core) { mCore.ThreadLock(); }
    ~CoreLock() { mCore.ThreadUnlock(); }
    // A copy would unlock a second time for a single lock, so copying is ruled out.
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

private:
    GraphicsCoreLink& mCore;
};

}  // namespace

void Graphics::ThreadLock(bool lock)
{
    // Unlike CoreLock, nothing here releases the lock by itself: each call with true needs a
    // matching call with false.
    if (lock)
        mCore->ThreadLock();
    else
        mCore->ThreadUnlock();
}

void Graphics::Threading()
{
    mCore->EnableThreadGraphics();
}

// Textures
// ---------------------------------------------------------------------------------------------

// A picture with no pixels (its file missing or not decoded) makes no texture: the core would
// hand out an empty one, and a sheet or sprite loaded from it would report success.
int Graphics::UploadImage(Image& image, int format)
{
    if (!image.mPixels || image.mWidth < 1 || image.mHeight < 1) return -1;
    CoreLock lock(*mCore);
    // The image keeps its pixels, and its owner still has to release them; LoadTextureTakingPixels
    // is the variant that takes them away.
    return mCore->LoadTexture(image.mWidth, image.mHeight, image.mPixels, format);
}

int Graphics::LoadTexture(String name)
{
    // The 16-bit files are tried when video memory is to be saved or when the plain file does not
    // exist. "4444-" comes before "565-", and the first one found is used even if its upload
    // fails. If neither exists, the plain name is loaded after all, and a missing picture ends as
    // -1.
    if (mSaveVideoMemory || !DoesImageExist(name))
    {
        String name4444 = InsertFilePrefix(name, String("4444-"));
        if (DoesImageExist(name4444))
        {
            Image image;
            image.Load(name4444);
            int texture = UploadImage(image, kFormat4444);
            image.Reset();
            return texture;
        }
        String name565 = InsertFilePrefix(name, String("565-"));
        if (DoesImageExist(name565))
        {
            Image image;
            image.Load(name565);
            int texture = UploadImage(image, kFormat565);
            image.Reset();
            return texture;
        }
    }
    Image image;
    image.Load(name);
    // This image is local and about to go away, so its pixels can be handed over instead of being
    // kept for the caller.
    return LoadTextureTakingPixels(image);
}

int Graphics::LoadTexture(Image& image)
{
    return UploadImage(image, kFormat8888);
}

int Graphics::LoadTextureTakingPixels(Image& image)
{
    unsigned char* pixels = image.mPixels;
    int width = image.mWidth;
    int height = image.mHeight;
    // The image is emptied before the handover so that it no longer refers to pixels that now
    // belong elsewhere; otherwise both sides could free them. The caller's image is empty
    // afterwards, even on failure.
    image.mPixels = nullptr;
    image.mWidth = 0;
    image.mHeight = 0;
    if (!pixels || width < 1 || height < 1)
    {
        // The image has already given up the buffer, so a rejected one must be freed here or it
        // would leak. Deleting null does nothing.
        delete[] pixels;
        return -1;  // no picture: no texture (see UploadImage)
    }
    CoreLock lock(*mCore);
    return mCore->AdoptTexture(width, height, pixels);
}

int Graphics::LoadTexture565(Image& image)
{
    return UploadImage(image, kFormat565);
}

int Graphics::LoadTexture4444(Image& image)
{
    return UploadImage(image, kFormat4444);
}

int Graphics::LoadTexture8888(int width, int height, void* pixels)
{
    CoreLock lock(*mCore);
    // Raw buffers skip the checks of UploadImage, so the caller must supply valid dimensions and
    // enough pixels in the stated format.
    return mCore->LoadTexture(width, height, static_cast<unsigned char*>(pixels), kFormat8888);
}

int Graphics::LoadTexture565(int width, int height, void* pixels)
{
    CoreLock lock(*mCore);
    return mCore->LoadTexture(width, height, static_cast<unsigned char*>(pixels), kFormat565);
}

int Graphics::LoadTexture4444(int width, int height, void* pixels)
{
    CoreLock lock(*mCore);
    return mCore->LoadTexture(width, height, static_cast<unsigned char*>(pixels), kFormat4444);
}

int Graphics::CreateTexture(int width, int height)
{
    CoreLock lock(*mCore);
    return mCore->CreateTexture(width, height, kFormat8888);
}

bool Graphics::UpdateTexture(int texture, int x, int y, int width, int height, void const* pixels,
                             int rowBytes)
{
    CoreLock lock(*mCore);
    return mCore->UpdateTexture(texture, x, y, width, height,
                                static_cast<unsigned char const*>(pixels), rowBytes);
}

int Graphics::CreateRenderer(int width, int height, bool alpha, bool readback)
{
    CoreLock lock(*mCore);
    return mCore->CreateRenderer(width, height, alpha, readback);
}

void Graphics::UnloadTexture(int texture)
{
    if (texture < 0) return;
    {
        // The inner block ends the lock before the cleanup below, so the flush does not run while
        // it is held.
        CoreLock lock(*mCore);
        mCore->UnloadTexture(texture);
    }
    // The table is indexed by texture handle; clearing the entry stops it from naming a fill
    // sprite for a texture that is gone.
    if (texture < mFillSprites.Size()) mFillSprites[texture] = nullptr;
    if (texture == mCurrentTexture)
    {
        // -2 is neither a texture handle nor the -1 of "no texture", so the handle just unloaded
        // is no longer taken for the current one.
        mCurrentTexture = -2;
        mFillFlag = 0;
        FlushDrawBuffer();
        mCore->SetTexture(-1, nullptr);
        mFillUV = ZarnPoint(0.0f, 0.0f);
        mCurrentTexture = -2;
    }
}

IPoint Graphics::GetTextureDimensions(int texture)
{
    // Starting at zero gives (0, 0) if the core leaves the values untouched.
    int w = 0;
    int h = 0;
    CoreLock lock(*mCore);
    mCore->GetTextureDimensions(texture, &w, &h);
    return IPoint(w, h);
}

ZarnPoint Graphics::GetTextureDimensionsF(int texture)
{
    IPoint size = GetTextureDimensions(texture);
    return ZarnPoint(static_cast<float>(size.x), static_cast<float>(size.y));
}

// Retained shapes
// ---------------------------------------------------------------------------------------------

int Graphics::CreateShape(Vertex2D* vertices, int vertexCount, short* indices, int indexCount)
{
    CoreLock lock(*mCore);
    return mCore->CreateShape(vertices, vertexCount, indices, indexCount, sizeof(Vertex2D));
}

int Graphics::CreateShape(Vertex2DN* vertices, int vertexCount, short* indices, int indexCount)
{
    CoreLock lock(*mCore);
    return mCore->CreateShapeN(vertices, vertexCount, indices, indexCount, sizeof(Vertex2DN));
}

int Graphics::CreateShape(Vertex2DMT* vertices, int vertexCount, short* indices, int indexCount)
{
    CoreLock lock(*mCore);
    return mCore->CreateShapeMT(vertices, vertexCount, indices, indexCount, sizeof(Vertex2DMT));
}

void Graphics::DrawShape(int shape)
{
    // A bound shader takes over the whole draw, including any flushing or state it needs; the
    // steps below apply only without one.
    if (mShader)
    {
        mShader->DrawShape(shape);
        return;
    }
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawShape(shape);
}

void Graphics::DrawShape(void* vertices, int triangles)
{
    if (mShader)
    {
        mShader->DrawShape(vertices, triangles);
        return;
    }
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawShape(vertices, triangles, sizeof(Vertex2D));
}

void Graphics::DrawShape(void* vertices, int vertexCount, short* indices, int indexCount)
{
    if (mShader)
    {
        mShader->DrawShape(vertices, vertexCount, indices, indexCount);
        return;
    }
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawIndexedShape(vertices, indices, vertexCount, indexCount / 3, sizeof(Vertex2D));
}

void Graphics::UnloadShape(int shape)
{
    CoreLock lock(*mCore);
    mCore->UnloadShape(shape);
}

// Render targets
// ---------------------------------------------------------------------------------------------

void Graphics::RenderTo(RenderToSprite& target)
{
    // Saved for RenderTo(), which pops them, so each call with a target needs one closing call.
    // Margins are zero meanwhile, because they belong to the page and not to the texture.
    mMarginStack.Push(mReservedMargins);
    mReservedMargins = ZarnPoint(0.0f, 0.0f);
    mRenderToSprite = &target;
    // The running render pass is closed before the target changes, and BeginRender opens a new one
    // on the texture.
    EndRender();
    int texture = RenderTargetTexture(target);
    mCore->SetRenderTarget(texture);
    int w = 0;
    int h = 0;
    mCore->GetTextureDimensions(texture, &w, &h);
    // Camera and resolution both take the texture's size, so one drawing unit is one texel.
    mCore->Set2DRenderToCamera(w, h, w, h);
    mTranslate = mBaseTranslate;
    mCore->BeginRender();
    mFillFlag = 0;
    FlushDrawBuffer();
    UnbindTexture();
    mRenderingToTexture = true;
    mRenderTargetWidth = w;
    mRenderTargetHeight = h;
}

void Graphics::RenderTo()
{
    mRenderToSprite = nullptr;
    EndRender();
    // Must precede the translation below, which uses the restored margins: margins of (20, 0)
    // shift drawing by 10 in x, half on each side.
    mReservedMargins = mMarginStack.Pop();
    mCore->SetRenderTarget(-1);
    mCore->Set2DCamera(mPageWidth, mPageHeight);
    MatricesStale();
    mCore->BeginRender();
    mTranslate = ZarnPoint(mBaseTranslate.x + mReservedMargins.x * 0.5f,
                           mBaseTranslate.y + mReservedMargins.y * 0.5f);
    mRenderingToTexture = false;
}

unsigned char* Graphics::GetRenderToPixels()
{
    if (!mRenderingToTexture)
    {
        gConsole.OutText("GetRenderToPixels must be used WHILE still rendering to texture!");
        return nullptr;
    }
    // Shapes still waiting in the batch would be absent from the pixels, so they are drawn first.
    FlushDrawBuffer();
    return mCore->GetRenderTargetPixels();
}

void Graphics::SetRenderToCamera(int w, int h, int resolutionWidth, int resolutionHeight)
{
    EndRender();
    mCore->Set2DRenderToCamera(w, h, resolutionWidth, resolutionHeight);
    mTranslate = ZarnPoint(mBaseTranslate.x + mReservedMargins.x * 0.5f,
                           mBaseTranslate.y + mReservedMargins.y * 0.5f);
    mCore->BeginRender();
}

// Shaders
// ---------------------------------------------------------------------------------------------

void Graphics::SetShader(ShaderBinding* shader)
{
    if (!shader)
    {
        // Pending vertices were queued under the old shader and must be drawn before it is taken
        // away; switching to another shader flushes for the same reason.
        FlushDrawBuffer();
        mShader = nullptr;
        mCore->SetShader(-1);
        return;
    }
    bool switching = shader != mShader;
    // Setting the same shader again costs nothing unless its values changed. If they did, they are
    // uploaded below without a switch.
    if (!switching && shader->mDirty == 0) return;
    if (switching)
    {
        FlushDrawBuffer();
        mShader = shader;
    }
    if (!shader->mLoaded) shader->Load();
    // Marked dirty while the registers are sent and cleared afterwards. A stage whose mask is 0
    // uses no registers and is skipped.
    shader->mDirty = -1;
    if (shader->mRegisters[0].mMask != 0) shader->Rehup(0);
    if (shader->mRegisters[1].mMask != 0) shader->Rehup(1);
    shader->mDirty = 0;
    shader->Activated();
    // The core gets the handle last, after the shader is loaded and its registers are sent, and
    // only when the shader changes.
    if (switching) mCore->SetShader(shader->mHandle);
}

void Graphics::SetShaderData(int n, float a, float b, float c, float d)
{
    // There are three vectors, 0 to 2; another number is ignored. Values are kept even with no
    // shader bound.
    if (n < 0 || n > 2) return;
    mShaderData[n][0] = a;
    mShaderData[n][1] = b;
    mShaderData[n][2] = c;
    mShaderData[n][3] = d;
    if (!mShader) return;
    int slot = kBuiltinShaderData0 + n;
    // The vector goes only to stages whose mask contains this slot, each at its own register. The
    // slots are consecutive, so n = 2 is two past kBuiltinShaderData0.
    for (ShaderBinding::StageRegisters& stage : mShader->mRegisters)
        if (stage.mMask & kShaderBuiltinBits[slot])
            mCore->SetShaderGlobal_Float(stage.mSlots[slot], mShaderData[n], 4);
}
