// Texture loading: the 16-bit file search, the graphics lock around every resource call, and the
// fill-rectangle and render-target bookkeeping.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/image_test_support.h"
#include "graphics_recorder.h"
#include "platform/os_picture.h"

namespace
{

class GraphicsTextureFiles : public ::testing::Test
{
protected:
    void SetUp() override { dir = imagetest::EnterImages(); }

    // A picture whose size tells which file was loaded.
    void Save(std::string const& file, int size)
    {
        std::vector<unsigned char> pixels(size_t(size) * size * 4, 200);
        Graphics_Core::SaveImage_PNG((dir + file).c_str(), pixels.data(), size, size);
    }

    std::string Load(bool saveVideoMemory)
    {
        RecordingCore core;
        MemorySettings settings;
        Graphics g(&core, &settings);
        g.mSaveVideoMemory = saveVideoMemory;
        int texture = g.LoadTexture(String((dir + "pic").c_str()));
        EXPECT_EQ(texture, 0);
        return core.Log();
    }

    std::string dir;
};

TEST_F(GraphicsTextureFiles, PlainFileWinsUnlessVideoMemoryIsSaved)
{
    Save("pic.png", 2);
    Save("4444-pic.png", 4);
    EXPECT_EQ(Load(false), "ThreadLock; LoadTexture(2,2,0); ThreadUnlock");
    EXPECT_EQ(Load(true), "ThreadLock; LoadTexture(4,4,2); ThreadUnlock");
}

TEST_F(GraphicsTextureFiles, SixteenBitFilesAreTheFallback)
{
    Save("565-pic.png", 8);
    EXPECT_EQ(Load(false), "ThreadLock; LoadTexture(8,8,1); ThreadUnlock");
    Save("4444-pic.png", 4);
    EXPECT_EQ(Load(false), "ThreadLock; LoadTexture(4,4,2); ThreadUnlock");
}

TEST_F(GraphicsTextureFiles, SavingVideoMemoryPrefers4444Then565ThenPlain)
{
    Save("pic.png", 2);
    Save("565-pic.png", 8);
    EXPECT_EQ(Load(true), "ThreadLock; LoadTexture(8,8,1); ThreadUnlock");
    Save("4444-pic.png", 4);
    EXPECT_EQ(Load(true), "ThreadLock; LoadTexture(4,4,2); ThreadUnlock");
}

TEST_F(GraphicsTextureFiles, MissingPictureUploadsWhatTheLoadLeft)
{
    EXPECT_EQ(Load(false), "ThreadLock; LoadTexture(0,0,0); ThreadUnlock");
}

TEST(GraphicsTextures, ResourceCallsTakeTheGraphicsLock)
{
    RecordedGraphics rg;
    unsigned char pixels[4] = {1, 2, 3, 4};
    int a = rg.g.LoadTexture565(1, 1, pixels);
    int b = rg.g.CreateRenderer(16, 8, false, true);
    rg.g.UnloadShape(3);
    EXPECT_EQ(rg.core.Log(),
              "ThreadLock; LoadTexture(1,1,1); ThreadUnlock; ThreadLock; CreateRenderer(16,8); "
              "ThreadUnlock; ThreadLock; ThreadUnlock");
    EXPECT_EQ(rg.g.GetTextureDimensions(b).y, 8);
    EXPECT_EQ(rg.g.GetTextureDimensionsF(a).x, 1.0f);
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
