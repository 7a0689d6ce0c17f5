#include <gtest/gtest.h>

#include <cstring>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_utils.h"
#include "graphics/image_test_support.h"
#include "platform/os_picture.h"

using namespace imagetest;
using Bytes = std::vector<unsigned char>;

namespace
{

class ImageLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { dir = EnterImages(); }

    // Writes a PNG of the given pixels (red, green, blue, alpha) through the platform encoder.
    void SavePNG(std::string const& file, Image& image)
    {
        Graphics_Core::SaveImage_PNG((dir + file).c_str(), image.mPixels, image.mWidth,
                                     image.mHeight);
        // Inside this helper a failed ASSERT leaves just the helper, not the test that called it,
        // so the test runs on and fails again at its own load.
        ASSERT_TRUE(FileExists(dir + file));
    }

    // Inside the nested body the colour triples of all pixels come first and the alpha bytes
    // follow as a second block, unlike version 0, which keeps the four bytes of a pixel together.
    static std::string ThumbV1(int w, int h, std::string const& triples, std::string const& alphas)
    {
        IOBuffer out;
        out.WriteInt(1);
        out.WriteInt(w);
        out.WriteInt(h);
        IOBuffer body;
        body.WriteRaw(triples.data(), static_cast<int>(triples.size()));
        body.WriteRaw(alphas.data(), static_cast<int>(alphas.size()));
        out.WriteBuffer(body);
        return std::string(out.GetData(), out.GetLength());
    }

    std::string dir;
};

TEST_F(ImageLoadTest, ColourWithSameSizeMaskTakesAlphaFromMaskByte2)
{
    Image colour, mask;
    MakeImage(colour, 2, 1, {10, 20, 30, 255, 40, 50, 60, 255});
    // Byte 2 alone carries a telling value. Taking alpha from byte 0 or 1 would give 0, and from
    // byte 3 would give 255.
    MakeImage(mask, 2, 1, {0, 0, 77, 255, 0, 0, 200, 255});
    SavePNG("b.png", colour);
    SavePNG("b_alpha.png", mask);
    Image image;
    ASSERT_TRUE(image.Load("images://b"));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{10, 20, 30, 77}));
    EXPECT_EQ(Pixel(image, 1, 0), (Bytes{40, 50, 60, 200}));
}

// The mask sets the picture's size when no colour file exists, and the missing colour is filled
// with 255.
TEST_F(ImageLoadTest, MaskAloneGivesOpaqueWhiteWithMaskAlpha)
{
    Image mask;
    MakeImage(mask, 1, 2, {0, 0, 9, 255, 0, 0, 99, 255});
    SavePNG("m_alpha.png", mask);
    Image image;
    ASSERT_TRUE(image.Load("images://m"));
    EXPECT_EQ(image.mWidth, 1);
    EXPECT_EQ(image.mHeight, 2);
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{255, 255, 255, 9}));
    EXPECT_EQ(Pixel(image, 0, 1), (Bytes{255, 255, 255, 99}));
}

TEST_F(ImageLoadTest, MaskOfOtherSizeIsIgnored)
{
    Image colour, mask;
    MakeImage(colour, 1, 1, {1, 2, 3, 255});
    MakeImage(mask, 2, 1, {0, 0, 5, 255, 0, 0, 5, 255});
    SavePNG("s.png", colour);
    SavePNG("s_alpha.png", mask);
    Image image;
    // The load still succeeds; the colour picture keeps its own alpha 255 and takes nothing from
    // the mask's 5.
    ASSERT_TRUE(image.Load("images://s"));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{1, 2, 3, 255}));
}

TEST_F(ImageLoadTest, ThumbWinsOverPng)
{
    // The triple 10, 20, 30 is reversed on loading to 30, 20, 10, and 0x80 becomes alpha 128.
    WriteBytes(dir + "t.thumb", ThumbV1(1, 1, std::string("\x0a\x14\x1e", 3), "\x80"));
    WriteBytes(dir + "t.png", "not a picture at all");  // would fail if it were opened
    Image image;
    ASSERT_TRUE(image.Load("images://t"));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{30, 20, 10, 128}));
}

TEST_F(ImageLoadTest, ExplicitExtensionDecodesThenSearchesMask)
{
    Image colour, mask;
    MakeImage(colour, 1, 1, {5, 6, 7, 255});
    MakeImage(mask, 1, 1, {0, 0, 42, 255});
    SavePNG("e.png", colour);
    SavePNG("e_alpha.png", mask);
    Image image;
    // The extension is removed before the mask is looked up, so e.png is paired with e_alpha.png.
    ASSERT_TRUE(image.Load("images://e.png"));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{5, 6, 7, 42}));
}

TEST_F(ImageLoadTest, UppercaseExtensionOfExistingFileDecodesAsPng)
{
    Image colour;
    MakeImage(colour, 1, 1, {5, 6, 7, 255});
    SavePNG("u.PNG", colour);
    Image image;
    ASSERT_TRUE(image.Load("images://u.PNG"));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{5, 6, 7, 255}));
}

TEST_F(ImageLoadTest, MissingExplicitFileSearchesOnWholeName)
{
    Image colour;
    MakeImage(colour, 1, 1, {9, 9, 9, 255});
    SavePNG("w.png.png", colour);
    Image image;
    // There is no w.png on disk, so the whole name serves as a base and the search adds .png to
    // it, which finds w.png.png.
    ASSERT_TRUE(image.Load("images://w.png"));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{9, 9, 9, 255}));
}

// The counterpart of the missing file case: once f.png exists, its failure is final, and the good
// f.png.png beside it must not be used.
TEST_F(ImageLoadTest, ExplicitFileThatFailsToDecodeTriesNothingElse)
{
    WriteBytes(dir + "f.png", "garbage");
    Image colour;
    MakeImage(colour, 1, 1, {9, 9, 9, 255});
    SavePNG("f.png.png", colour);
    Image image;
    EXPECT_FALSE(image.Load("images://f.png"));
    EXPECT_EQ(image.mPixels, nullptr);
}

TEST_F(ImageLoadTest, NothingFoundAnswersFalseAndEmpties)
{
    Image image;
    // Starting with pixels shows that a failed load drops the old picture instead of leaving it in
    // place.
    image.MakeBlank(2, 2);
    EXPECT_FALSE(image.Load("images://none"));
    EXPECT_EQ(image.mPixels, nullptr);
    EXPECT_EQ(image.mWidth, 0);
}

// The mask's pair comes before the colour's, so swapping the arguments would unpack each file
// under the other's name.
std::string MixImage(std::string const& alphaExt, std::string const& alphaFile,
                     std::string const& colourExt, std::string const& colourFile)
{
    IOBuffer out;
    out.WriteString(alphaExt.c_str());
    out.WriteBytes(alphaFile.data(), static_cast<int>(alphaFile.size()));
    out.WriteString(colourExt.c_str());
    out.WriteBytes(colourFile.data(), static_cast<int>(colourFile.size()));
    return std::string(out.GetData(), out.GetLength());
}

// The sources are saved under src, so a load of x can only succeed through the container. The mask
// is written as x_alpha.png and the colour as x.png, the container is deleted, and the normal
// search then joins the two.
TEST_F(ImageLoadTest, MixImageUnpacksAndLoadsInTheSameCall)
{
    Image colour, mask;
    MakeImage(colour, 1, 1, {11, 22, 33, 255});
    MakeImage(mask, 1, 1, {0, 0, 66, 255});
    SavePNG("src.png", colour);
    SavePNG("src_alpha.png", mask);
    WriteBytes(dir + "x.miximage", MixImage("png", ReadBytes(dir + "src_alpha.png"), "png",
                                            ReadBytes(dir + "src.png")));
    Image image;
    ASSERT_TRUE(image.Load("images://x"));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{11, 22, 33, 66}));
    EXPECT_FALSE(FileExists(dir + "x.miximage"));
    EXPECT_TRUE(FileExists(dir + "x.png"));
    EXPECT_TRUE(FileExists(dir + "x_alpha.png"));
}

// Unpacking belongs to the search on a bare name; naming the container itself is a plain failed
// load that leaves it on disk.
TEST_F(ImageLoadTest, MixImageWithExplicitExtensionIsNotUnpacked)
{
    WriteBytes(dir + "y.miximage", MixImage("png", "a", "png", "b"));
    Image image;
    EXPECT_FALSE(image.Load("images://y.miximage"));
    EXPECT_TRUE(FileExists(dir + "y.miximage"));
    EXPECT_FALSE(FileExists(dir + "y.png"));
}

// Stored extensions become file names: anything but the picture kinds is refused, the container
// stays and nothing is written.
TEST_F(ImageLoadTest, MixImageRefusesStoredNamesThatLeaveThePictureKinds)
{
    struct Case
    {
        char const* alpha;
        char const* colour;
    } cases[] = {{"png/../../evil", "png"},
                 {"png", "../evil"},
                 {"png", "png/x"},
                 {"sh", "png"},
                 {"png", ""},
                 {"png", "exe"},
                 {"..", "png"},
                 {"png", "thumb/.."}};
    // Rows with a valid first extension and a bad second one demand that both are checked before
    // either file is written, or z_alpha.png would appear. A test on the start of the string is
    // not enough, as png/x shows. The container is written anew for each row, so rows do not
    // affect each other.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.alpha) + " / " + c.colour);
        WriteBytes(dir + "z.miximage", MixImage(c.alpha, "AAAA", c.colour, "CCCC"));
        Image image;
        EXPECT_FALSE(image.Load("images://z"));
        EXPECT_TRUE(FileExists(dir + "z.miximage"));
        EXPECT_FALSE(FileExists(dir + "z_alpha.png"));
        EXPECT_FALSE(FileExists(dir + "z.png"));
    }
    EXPECT_FALSE(FileExists(dir + "../evil"));
}

TEST_F(ImageLoadTest, TruncatedMixImageIsNotUnpacked)
{
    std::string whole = MixImage("png", "AAAA", "png", "CCCCCCCC");
    // The cut takes 3 of the 8 colour bytes and leaves the mask's part whole. The mask must not be
    // written either, so the container has to be checked to its end before unpacking.
    WriteBytes(dir + "q.miximage", whole.substr(0, whole.size() - 3));
    Image image;
    EXPECT_FALSE(image.Load("images://q"));
    EXPECT_TRUE(FileExists(dir + "q.miximage"));
    EXPECT_FALSE(FileExists(dir + "q_alpha.png"));
}

// The files hold a single letter, so existence is judged by name and nothing is decoded. A mask
// alone is enough, but a name already ending in _alpha gets no second _alpha. With a suffix such
// as 2x, the plain picture must exist besides the suffixed one, as the two checks on k show. The
// cached kind has two dots in its suffixed name and one in its plain name.
TEST_F(ImageLoadTest, DoesImageExistCases)
{
    WriteBytes(dir + "g_alpha.gif", "x");
    EXPECT_TRUE(DoesImageExist("images://g"));
    WriteBytes(dir + "h_alpha_alpha.png", "x");
    EXPECT_FALSE(DoesImageExist("images://h_alpha"));
    EXPECT_FALSE(DoesImageExist("images://nothing"));
    WriteBytes(dir + "r.raw", "x");
    EXPECT_TRUE(DoesImageExist("images://r"));
    WriteBytes(dir + "k.png.2x", "x");
    EXPECT_FALSE(DoesImageExist("images://k", "2x"));  // the base itself has no picture
    WriteBytes(dir + "k.png", "x");
    EXPECT_TRUE(DoesImageExist("images://k", "2x"));
    WriteBytes(dir + "c..cached.2x", "x");
    WriteBytes(dir + "c.cached", "x");
    EXPECT_TRUE(DoesImageExist("images://c", "2x"));
    WriteBytes(dir + "n_alpha.jpg.2x", "x");
    WriteBytes(dir + "n_alpha.jpg", "x");
    EXPECT_TRUE(DoesImageExist("images://n", "2x"));
}

TEST_F(ImageLoadTest, ExportPngAppendsExtensionUnlessPresent)
{
    Image image;
    MakeImage(image, 1, 1, {1, 2, 3, 4});
    image.ExportPNG("images://out");
    EXPECT_TRUE(FileExists(dir + "out.png"));
    // The extension is compared without regard to case, so .PNG counts as present and the name
    // stays as given.
    image.ExportPNG("images://caps.PNG");
    EXPECT_TRUE(FileExists(dir + "caps.PNG"));
    EXPECT_FALSE(FileExists(dir + "caps.PNG.png"));
    Image back;
    ASSERT_TRUE(back.Load("images://out.png"));
    EXPECT_EQ(Pixel(back, 0, 0), (Bytes{1, 2, 3, 4}));
}

TEST_F(ImageLoadTest, ExportRawNamesBySize)
{
    Image image;
    // The size alone matters here, as the next line overwrites all 2 * 3 * 4 = 24 bytes.
    MakeImage(image, 2, 3, {});
    std::memset(image.mPixels, 7, 24);
    // The given extension is dropped, and width and height, in that order, go into the name. The
    // file has no header, so its name is where a reader finds the size.
    image.ExportRAW("images://dump.bin");
    EXPECT_EQ(ReadBytes(dir + "dump_2_3.raw"), std::string(24, '\x07'));
}

TEST_F(ImageLoadTest, MaskListsThePixelsThatAreNotOpaque)
{
    Image image;
    MakeImage(image, 2, 2, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 255});
    ImageToMask(image, "images://mask.txt");
    // Entries run column by column, so (0, 1) comes before (1, 0) although it lies later in
    // memory. The first line is written even when no pixel qualifies, and lines end in a carriage
    // return and line feed.
    EXPECT_EQ(ReadBytes(dir + "mask.txt"),
              "Image* aImagePtr;\r\n"
              "aImagePtr->GetPixelPtr(0,1)->mA=128;\r\n"
              "aImagePtr->GetPixelPtr(1,0)->mA=0;\r\n");
    Image opaque;
    Fill(opaque, 3, 3, 1, 2, 3, 255);
    ImageToMask(opaque, "images://opaque.txt");
    EXPECT_EQ(ReadBytes(dir + "opaque.txt"), "Image* aImagePtr;\r\n");
}

TEST(ImageThumb, VersionOneSwapsTripleIntoRedFirst)
{
    IOBuffer in;
    in.WriteInt(1);
    in.WriteInt(1);
    in.WriteInt(1);
    IOBuffer body;
    unsigned char bytes[4] = {10, 20, 30, 99};
    body.WriteRaw(bytes, 4);
    in.WriteBuffer(body);
    // The buffer just written is now the one read, so reading has to begin at the version.
    in.SeekBeginning();
    Image image;
    image.LoadThumb(in);
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{30, 20, 10, 99}));
}

TEST(ImageThumb, VersionZeroAndMissingBytesReadAsZero)
{
    IOBuffer in;
    in.WriteInt(0);
    in.WriteInt(2);
    in.WriteInt(1);
    // Version 0 stores triple and alpha pixel by pixel: 1, 2, 3, 4 loads as 3, 2, 1, 4. The lone 5
    // is the first byte of the second triple, so it lands at byte 2, and the bytes that are not
    // there count as 0.
    unsigned char bytes[5] = {1, 2, 3, 4, 5};  // second pixel cut short
    in.WriteRaw(bytes, 5);
    in.SeekBeginning();
    Image image;
    image.LoadThumb(in);
    ASSERT_EQ(image.mWidth, 2);
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{3, 2, 1, 4}));
    EXPECT_EQ(Pixel(image, 1, 0), (Bytes{0, 0, 5, 0}));
}

// The stored 50 x 50 is not used for an unknown version; the result is a single allocated pixel,
// not an empty picture.
TEST(ImageThumb, OtherVersionsGiveOnePixel)
{
    for (int version : {2, -1})
    {
        IOBuffer in;
        in.WriteInt(version);
        in.WriteInt(50);
        in.WriteInt(50);
        in.SeekBeginning();
        Image image;
        image.LoadThumb(in);
        EXPECT_EQ(image.mWidth, 1);
        EXPECT_EQ(image.mHeight, 1);
        EXPECT_NE(image.mPixels, nullptr);
    }
}

TEST(ImageThumb, NegativeOrImpossibleSizeIsNotLoaded)
{
    // 70000 * 70000 is 4,900,000,000, which wraps to 605,032,704 in 32 bits and would pass for a
    // real size, so the limit has to be tested before multiplying in an int.
    int sizes[][2] = {{-1, 5}, {5, -1}, {70000, 70000}, {0x7fffffff, 2}};
    for (auto& size : sizes)
    {
        IOBuffer in;
        in.WriteInt(0);
        in.WriteInt(size[0]);
        in.WriteInt(size[1]);
        in.SeekBeginning();
        Image image;
        image.LoadThumb(in);
        EXPECT_EQ(image.mPixels, nullptr);
        EXPECT_EQ(image.mWidth, 0);
    }
}

// The rect is cut to the picture, not moved: 20 wide from -10 leaves 10 starting at 0, and 20 x 20
// from (95, 98) leaves 5 x 2. A rect that is empty or outside leaves no pixels, and the pointer
// becomes null.
TEST(ImageBasics, CropTable)
{
    struct Case
    {
        int x, y, w, h, ew, eh, firstX, firstY;
    } cases[] = {
        {-10, -10, 20, 20, 10, 10, 0, 0}, {200, 0, 5, 5, 0, 0, 0, 0},
        {95, 98, 20, 20, 5, 2, 95, 98},   {3, 4, 2, 2, 2, 2, 3, 4},
        {0, 0, 0, 5, 0, 0, 0, 0},
    };
    for (Case const& c : cases)
    {
        Image image;
        image.MakeBlank(100, 100);
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 100; x++)
            {
                unsigned char* p = image.GetPixelPtr(x, y);
                // Each pixel stores its own position, which fits a byte because the sides are 100,
                // so the tests below can tell where a cropped pixel came from.
                p[0] = static_cast<unsigned char>(x);
                p[1] = static_cast<unsigned char>(y);
                p[2] = p[3] = 0;
            }
        image.Crop(c.x, c.y, c.w, c.h);
        EXPECT_EQ(image.mWidth, c.ew);
        EXPECT_EQ(image.mHeight, c.eh);
        if (c.ew > 0)
        {
            EXPECT_EQ(image.GetPixelPtr(0, 0)[0], c.firstX);
            EXPECT_EQ(image.GetPixelPtr(0, 0)[1], c.firstY);
            EXPECT_EQ(image.GetPixelPtr(c.ew - 1, c.eh - 1)[0], c.firstX + c.ew - 1);
        }
        else
        {
            EXPECT_EQ(image.mPixels, nullptr);
        }
    }
}

TEST(ImageBasics, CopiesAreIndependent)
{
    Image a, b;
    MakeImage(a, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    b.CopyFrom(a);
    a.mPixels[0] = 99;
    EXPECT_EQ(Pixel(b, 0, 0), (Bytes{1, 2, 3, 4}));
    Image c;
    // The requested 5 x 5 is clipped to what lies right of column 1, a single pixel, and the copy
    // takes that smaller size.
    a.CopyTo(c, 1, 0, 5, 5);
    EXPECT_EQ(c.mWidth, 1);
    EXPECT_EQ(Pixel(c, 0, 0), (Bytes{5, 6, 7, 8}));
}

// Each side grows separately to the next power of two, 3 to 4 and 5 to 8. The old pixels stay at
// the top left and the added area is 0. Sides that are already powers of two do not grow again.
TEST(ImageBasics, MakePow2)
{
    Image image;
    image.MakeBlank(3, 5);
    std::memset(image.mPixels, 200, 60);
    image.MakePow2(true);
    EXPECT_EQ(image.mWidth, 4);
    EXPECT_EQ(image.mHeight, 8);
    EXPECT_EQ(Pixel(image, 2, 4), (Bytes{200, 200, 200, 200}));
    EXPECT_EQ(Pixel(image, 3, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(image, 0, 5), (Bytes{0, 0, 0, 0}));
    image.MakePow2(true);
    EXPECT_EQ(image.mWidth, 4);
    EXPECT_EQ(image.mHeight, 8);
}

TEST(ImageBasics, PixelLookupOutsideGivesNullPixel)
{
    Image image;
    image.MakeBlank(4, 4);
    // Column 4 and row 4 are the first positions past a side of 4, so these calls pin the limits
    // exactly.
    EXPECT_EQ(image.GetPixelPtr(-1, 0), gNullPixel);
    EXPECT_EQ(image.GetPixelPtr(4, 0), gNullPixel);
    EXPECT_EQ(image.GetPixelPtr(0, 4), gNullPixel);
    EXPECT_NE(image.GetPixelPtr(3, 3), gNullPixel);
}

TEST(ImageBasics, IsBlankThreshold)
{
    Image image;
    MakeImage(image, 2, 1, {0, 0, 0, 127, 0, 0, 0, 10});
    // The limit is 0.5 * 255 = 127.5, so alpha 127 still counts as blank and 128 does not.
    EXPECT_TRUE(image.IsBlank(0.5f));
    image.mPixels[7] = 128;
    EXPECT_FALSE(image.IsBlank(0.5f));
    EXPECT_TRUE(image.IsBlank(ZarnRect(0, 0, 1, 1), 0.5f));
    EXPECT_FALSE(image.IsBlank(ZarnRect(0, 0, 2, 1), 0.5f));
    // A rect that misses the picture has no pixels to disprove it, so it is blank even at
    // threshold 0, as is a picture without pixels.
    EXPECT_TRUE(image.IsBlank(ZarnRect(-5, -5, 3, 3), 0.0f));
    Image empty;
    EXPECT_TRUE(empty.IsBlank(0.0f));
}

TEST(ImageBasics, SwapAndPremultiply)
{
    Image image;
    MakeImage(image, 1, 1, {200, 100, 50, 128});
    image.SwapRB();
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{50, 100, 200, 128}));
    image.PremultiplyAlpha();
    // The expected values use the same float steps and the same cut: with a about 0.502, 50
    // becomes 25, 100 becomes 50 and 200 becomes 100. Alpha itself is not scaled.
    float a = 128 / 255.0f;
    EXPECT_EQ(
        Pixel(image, 0, 0),
        (Bytes{static_cast<unsigned char>(static_cast<int>(50 / 255.0f * a * 255.0f)),
               static_cast<unsigned char>(static_cast<int>(100 / 255.0f * a * 255.0f)),
               static_cast<unsigned char>(static_cast<int>(200 / 255.0f * a * 255.0f)), 128}));
}

}  // namespace
