// Texture loading: the 16-bit file search, the graphics lock around every resource call, and the
// fill-rectangle and render-target bookkeeping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_string_std.h"
#include "graphics/image_test_support.h"
#include "graphics_recorder.h"
#include "platform/os_picture.h"

namespace
{

// Runs Graphics on a recording core and compares the joined call log, so an expectation fixes both
// which core calls were made and in what order. The file tests save square pictures of different
// sizes, and the size in the log tells which file the search chose. The shader tests bind a
// FakeShader with hand-set masks and slots, then read its own log next to the core's. Logs grow
// until cleared, so a test that checks one step clears them just before it.
class GraphicsTextureFiles : public ::testing::Test
{
protected:
    void SetUp() override { dir = imagetest::EnterImages(); }

    // A picture whose size tells which file was loaded.
    void Save(std::string const& file, int size)
    {
        // The first factor is cast so that the product is computed in size_t. Four bytes a pixel:
        // size 2 gives 16 bytes, all 200.
        std::vector<unsigned char> pixels(size_t(size) * size * 4, 200);
        Graphics_Core::SaveImage_PNG((dir + file).c_str(), pixels.data(), size, size);
    }

    // The calls Graphics made to load "pic", whose texture is expected to be the given one.
    std::string Load(bool saveVideoMemory, int expected = 0)
    {
        // A new core and Graphics for every call keep earlier loads out of the log, and files
        // saved between two calls are searched for afresh.
        RecordingCore core;
        MemorySettings settings;
        Graphics g(&core, &settings);
        g.mSaveVideoMemory = saveVideoMemory;
        // The name has no extension or prefix; the search has to add "565-" or "4444-" and ".png"
        // itself.
        int texture = g.LoadTexture(FromStdString(dir + "pic"));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns a string. The first texture of a new recording core is 0, hence the default.
        EXPECT_EQ(texture, expected);
        return core.Log();
    }

    std::string dir;
};

// A core that keeps the blocks handed to it by adoption.
class AdoptingCore : public RecordingCore
{
public:
    // Takes ownership of rgba and logs in the recorder's format, so Log() shows the adoption
    // between the lock calls.
    int AdoptTexture(int w, int h, unsigned char* rgba) override
    {
        calls.push_back("AdoptTexture(" + std::to_string(w) + "," + std::to_string(h) + ")");
        adopted.reset(rgba);
        // Differs from the 0 that a first recorded load returns, so the test can see that this
        // result is passed through.
        return 5;
    }
    // Frees with delete[], so an adopted block must come from new[].
    std::unique_ptr<unsigned char[]> adopted;
};

TEST(GraphicsTextures, TakingThePixelsHandsThePicturesBlockToTheCore)
{
    AdoptingCore core;
    MemorySettings settings;
    Graphics g(&core, &settings);
    Image image;
    image.MakeBlank(3, 2);
    image.mPixels[0] = 77;
    // Kept beforehand, since the image gives up its pointer during the call.
    unsigned char* block = image.mPixels;
    EXPECT_EQ(g.LoadTextureTakingPixels(image), 5);
    EXPECT_EQ(core.Log(), "ThreadLock; AdoptTexture(3,2); ThreadUnlock");
    // The same address proves that the pixels were handed over and not copied.
    EXPECT_EQ(core.adopted.get(), block);
    EXPECT_EQ(core.adopted[0], 77);
    // A pointer left in the image would give the block a second owner beside core.adopted.
    EXPECT_EQ(image.mPixels, nullptr);
    EXPECT_EQ(image.mWidth, 0);
    EXPECT_EQ(image.mHeight, 0);
}

// The caller sees one contract whichever way the core takes the pixels: the image ends up without
// them here too.
TEST(GraphicsTextures, ACoreWithoutAdoptionGetsTheTakenPixelsAsAPlainLoad)
{
    RecordingCore core;
    MemorySettings settings;
    Graphics g(&core, &settings);
    Image image;
    image.MakeBlank(4, 1);
    g.LoadTextureTakingPixels(image);
    EXPECT_EQ(core.Log(), "ThreadLock; LoadTexture(4,1,0); ThreadUnlock");
    EXPECT_EQ(image.mPixels, nullptr);
}

TEST_F(GraphicsTextureFiles, PlainFileWinsUnlessVideoMemoryIsSaved)
{
    Save("pic.png", 2);
    Save("4444-pic.png", 4);
    // The third logged number is the format: 0 for the plain file, 1 for "565-", 2 for "4444-".
    // Both files exist here, so the flag alone decides.
    EXPECT_EQ(Load(false), "ThreadLock; LoadTexture(2,2,0); ThreadUnlock");
    EXPECT_EQ(Load(true), "ThreadLock; LoadTexture(4,4,2); ThreadUnlock");
}

TEST_F(GraphicsTextureFiles, SixteenBitFilesAreTheFallback)
{
    Save("565-pic.png", 8);
    EXPECT_EQ(Load(false), "ThreadLock; LoadTexture(8,8,1); ThreadUnlock");
    // Now both 16-bit files exist and 4444 wins, so it goes ahead of 565 even when video memory is
    // not being saved.
    Save("4444-pic.png", 4);
    EXPECT_EQ(Load(false), "ThreadLock; LoadTexture(4,4,2); ThreadUnlock");
}

// Files are added in rising order of preference, so each new one must take over from those already
// there.
TEST_F(GraphicsTextureFiles, SavingVideoMemoryPrefers4444Then565ThenPlain)
{
    Save("pic.png", 2);
    Save("565-pic.png", 8);
    EXPECT_EQ(Load(true), "ThreadLock; LoadTexture(8,8,1); ThreadUnlock");
    Save("4444-pic.png", 4);
    EXPECT_EQ(Load(true), "ThreadLock; LoadTexture(4,4,2); ThreadUnlock");
}

// A missing picture is no texture (the core would make an empty one that looks loaded).
TEST_F(GraphicsTextureFiles, MissingPictureMakesNoTexture)
{
    EXPECT_EQ(Load(false, -1), "");
    Image empty;
    RecordedGraphics rg;
    EXPECT_EQ(rg.g.LoadTexture(empty), -1);
    EXPECT_EQ(rg.g.LoadTextureTakingPixels(empty), -1);
    // The empty log shows that a picture without pixels is turned away before the lock is taken,
    // in both forms of the call.
    EXPECT_EQ(rg.core.Log(), "");
}

TEST(GraphicsTextures, ResourceCallsTakeTheGraphicsLock)
{
    RecordedGraphics rg;
    unsigned char pixels[4] = {1, 2, 3, 4};
    int a = rg.g.LoadTexture565(1, 1, pixels);
    int b = rg.g.CreateRenderer(16, 8, false, true);
    rg.g.UnloadShape(3);
    // The last lock pair encloses nothing because the recorder does not log UnloadShape; the pair
    // itself is what is checked.
    EXPECT_EQ(rg.core.Log(),
              "ThreadLock; LoadTexture(1,1,1); ThreadUnlock; ThreadLock; CreateRenderer(16,8); "
              "ThreadUnlock; ThreadLock; ThreadUnlock");
    EXPECT_EQ(rg.g.GetTextureDimensions(b).y, 8);
    EXPECT_EQ(rg.g.GetTextureDimensionsF(a).x, 1.0f);
    // A handle that was never given out reports size 0 instead of failing.
    EXPECT_EQ(rg.g.GetTextureDimensions(99).x, 0);
}

TEST(GraphicsTextures, ThreadLockAndThreading)
{
    RecordedGraphics rg;
    rg.g.ThreadLock(true);
    rg.g.ThreadLock(false);
    EXPECT_EQ(rg.core.Log(), "ThreadLock; ThreadUnlock");
}

}  // namespace

namespace
{

// Stands in for a compiled shader with two stages. Stage 0 reads the colour (0x800) and shader
// data 1 at slot 113; stage 1 reads shader data 0 at slot 212. The slots differ, so a logged
// upload tells which stage it was for.
class FakeShader : public ShaderBinding
{
public:
    std::vector<std::string> log;
    std::vector<int> rehupDirty;
    FakeShader()
    {
        mHandle = 42;
        mRegisters[0].mMask = 0x800 | 0x20000;
        mRegisters[0].mSlots[kBuiltinShaderData1] = 113;
        mRegisters[1].mMask = 0x4000;
        mRegisters[1].mSlots[kBuiltinShaderData0] = 212;
    }
    void Load() override
    {
        mLoaded = true;
        log.push_back("Load");
    }
    void Rehup(int stage) override
    {
        // Copied during the upload because SetShader has set mDirty back to 0 by the time it
        // returns.
        rehupDirty.push_back(mDirty);
        log.push_back("Rehup " + std::to_string(stage));
    }
    void Activated() override { log.push_back("Activated"); }
    void DrawShape(int shape) override { log.push_back("DrawShape " + std::to_string(shape)); }
    void DrawShape(void*, int) override { log.push_back("DrawShape list"); }
    void DrawShape(void*, int, short*, int) override { log.push_back("DrawShape indexed"); }
};

TEST(GraphicsShader, BindingLoadsUploadsEveryStageAndRebindingUploadsWhatChanged)
{
    RecordedGraphics rg;
    FakeShader shader;
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.SetShader(&shader);
    // The rectangle must reach the core before the shader is bound, or it would be drawn with that
    // shader.
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); SetShader(42)");
    EXPECT_EQ(shader.log, (std::vector<std::string>{"Load", "Rehup 0", "Rehup 1", "Activated"}));
    // -1 has all bits set, so the first upload after binding treats every value as changed.
    EXPECT_EQ(shader.rehupDirty, (std::vector<int>{-1, -1}));
    EXPECT_EQ(shader.mDirty, 0);
    shader.log.clear();
    rg.core.Clear();
    rg.g.SetShader(&shader);  // bound, nothing dirty: nothing
    EXPECT_TRUE(shader.log.empty());
    rg.g.SetColor(1, 0, 0, 1);
    EXPECT_EQ(shader.mDirty, 0x800);
    rg.g.SetShader(&shader);  // bound and dirty: uploads again, not bound again
    // Stage 1 is called as well, although its mask lacks the colour bit 0x800; leaving out
    // unchanged values is up to Rehup.
    EXPECT_EQ(shader.log, (std::vector<std::string>{"Rehup 0", "Rehup 1", "Activated"}));
    EXPECT_EQ(rg.core.Log(), "");
    // While a shader is bound, shapes are drawn through it and not directly by the core.
    rg.g.DrawShape(7);
    EXPECT_EQ(shader.log.back(), "DrawShape 7");
    rg.g.SetShader(nullptr);
    rg.core.Clear();
    rg.g.DrawShape(7);
    EXPECT_EQ(rg.core.Log(), "");  // the recorder does not log retained shapes
}

TEST(GraphicsShader, ValueChangesMarkTheBoundShadersDirtyBits)
{
    RecordedGraphics rg;
    FakeShader shader;
    rg.g.SetShader(&shader);
    struct Case
    {
        char const* what;
        void (*change)(Graphics&);
        int bits;
    };
    // Each matrix raises two bits of its own (0x101, 0x202, 0x404) and some shared ones: world and
    // view add 0x070, projection 0x050. World is thus 0x101 | 0x070 = 0x171.
    Case const cases[] = {
        {"world", [](Graphics& g) { g.SetWorldMatrix(); }, 0x171},
        {"view", [](Graphics& g) { g.SetViewMatrix(); }, 0x272},
        {"projection", [](Graphics& g) { g.SetProjectionMatrix(); }, 0x454},
        {"colour", [](Graphics& g) { g.SetColor(0, 1, 0, 1); }, 0x800},
        {"z bias", [](Graphics& g) { g.SetZBias(2.0f); }, 0x1000},
        {"alpha threshold", [](Graphics& g) { g.SetAlphaThreshold(0.5f); }, 0x2000},
    };
    for (Case const& c : cases)
    {
        // Bits accumulate until an upload, so they are cleared to see one change at a time.
        shader.mDirty = 0;
        c.change(rg.g);
        EXPECT_EQ(shader.mDirty, c.bits) << c.what;
    }
    shader.mDirty = 0;
    rg.g.Go3D(Vector(0, 0, -10), Vector(1, 2, 3), Vector(0, 1, 0), 45.0f);
    // Masked, so Go3D may raise further bits. 0x717 lies within the union of the three matrix rows
    // above (0x777); 0x8000 is raised by none of the rows.
    EXPECT_EQ(shader.mDirty & 0x8717, 0x8717);
    EXPECT_EQ(rg.g.GetLookAt().y, 2.0f);
}

TEST(GraphicsShader, ShaderDataGoesAtOnceToTheStagesThatReadIt)
{
    // Adds the float uploads to the log, which this test needs to see at the moment SetShaderData
    // is called.
    struct DataCore : RecordingCore
    {
        void SetShaderGlobal_Float(int global, float* values, int count) override
        {
            calls.push_back("Float(" + std::to_string(global) + "," + std::to_string(count) + ")");
        }
    };
    DataCore core;
    MemorySettings settings;
    Graphics g(&core, &settings);
    FakeShader shader;
    g.SetShaderData(1, 1, 2, 3, 4);  // no shader: kept only
    EXPECT_EQ(g.GetShaderData(1)[2], 3.0f);
    g.SetShader(&shader);
    core.Clear();
    g.SetShaderData(1, 5, 6, 7, 8);  // read by the vertex stage
    g.SetShaderData(0, 5, 6, 7, 8);  // read by the pixel stage
    g.SetShaderData(2, 5, 6, 7, 8);  // read by neither
    g.SetShaderData(3, 5, 6, 7, 8);  // no such vector
    // Two calls for four changes: vectors 1 and 0 go to the slots set in FakeShader's constructor,
    // four floats each, while 2 and 3 cause no upload.
    EXPECT_EQ(core.Log(), "Float(113,4); Float(212,4)");
}

TEST(GraphicsShader, EndRenderDropsTheShader)
{
    RecordedGraphics rg;
    FakeShader shader;
    rg.g.SetShader(&shader);
    rg.g.EndRender();
    rg.core.Clear();
    rg.g.DrawShape(1);
    // "Activated" dates from the binding; a shape sent to the shader after EndRender would have
    // logged "DrawShape 1" behind it.
    EXPECT_EQ(shader.log.back(), "Activated");
}

TEST(GraphicsTextures, MultiTextureUnitsAndCulling)
{
    RecordedGraphics rg;
    rg.g.SetMultiTexture(1, 6);
    rg.g.SetMultiTexture(1, 6);
    rg.g.SetMultiTextureZ(2, 9);
    rg.g.CullCW();
    rg.g.CullCW();
    rg.g.CullNone();
    // A repeated texture on the same unit is dropped, but a repeated CullCW goes to the core both
    // times.
    EXPECT_EQ(rg.core.Log(),
              "SetMultiTexture(1,6); SetMultiTexture(2,9,z); CullCW; CullCW; CullNone");
    rg.core.Clear();
    rg.g.Filter(false, true);  // not zoomed: applies
    rg.core.zoomed = true;
    rg.g.Filter(true, true);  // zoomed: left alone
    EXPECT_EQ(rg.core.Log(), "Filter(0)");
}

}  // namespace
