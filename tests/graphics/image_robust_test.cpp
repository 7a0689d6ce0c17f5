// Hostile input for every picture reader: random and truncated ".thumb" records, ".miximage"
// containers and picture files. Nothing may read outside its data; bad data loads nothing or
// loads a picture of the stored size.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/zarn_iobuffer.h"
#include "graphics/image_test_support.h"
#include "platform/os_picture.h"

using namespace imagetest;

namespace
{

// Keeps the low eight bits of each draw. The generators have fixed seeds, so a failing round comes
// back with the same bytes on the next run.
std::string RandomBytes(std::mt19937& rng, int n)
{
    std::string out(static_cast<size_t>(n), '\0');
    for (char& c : out) c = static_cast<char>(rng() & 255);
    return out;
}

// The header is three ints, 12 bytes in all. Version 1 wraps the pixel bytes in a nested buffer
// that carries its own length, while other versions write them straight after the header.
std::string ValidThumb(int version, int w, int h, std::mt19937& rng)
{
    IOBuffer out;
    out.WriteInt(version);
    out.WriteInt(w);
    out.WriteInt(h);
    if (version == 1)
    {
        IOBuffer body;
        std::string bytes = RandomBytes(rng, w * h * 4);
        body.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
        out.WriteBuffer(body);
    }
    else
    {
        std::string bytes = RandomBytes(rng, w * h * 4);
        out.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    }
    return std::string(out.GetData(), out.GetLength());
}

// Callers may pass a temporary string: it lives until this call returns, so the reader never
// outlasts its bytes. The image comes back to the caller for further checks on its size.
void LoadThumbBytes(std::string const& bytes, Image& image)
{
    IOBuffer in;
    in.SetMemorySource(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
    image.LoadThumb(in);
    if (image.mPixels)
    {
        // Touch every byte so a short block would show under the address sanitiser.
        unsigned sum = 0;
        for (int i = 0; i < image.mWidth * image.mHeight * 4; i++) sum += image.mPixels[i];
        (void)sum;
        EXPECT_GE(image.mWidth, 0);
        EXPECT_GE(image.mHeight, 0);
    }
}

TEST(ImageRobust, TruncatedThumbsLoadTheStoredSizeWithZeroTail)
{
    std::mt19937 rng(1234);
    for (int version : {0, 1})
    {
        std::string whole = ValidThumb(version, 5, 3, rng);
        // The loop includes the full length, so the intact record is loaded as well. Cuts below 12
        // break the header, and for those the test just requires that loading ends without a bad
        // read.
        for (size_t cut = 0; cut <= whole.size(); cut++)
        {
            Image image;
            LoadThumbBytes(whole.substr(0, cut), image);
            if (cut >= 12)
            {
                EXPECT_EQ(image.mWidth, 5);
                EXPECT_EQ(image.mHeight, 3);
            }
        }
    }
}

// The three kinds take turns, 1000 rounds each: pure noise, a believable header with a false body,
// and a real record that was damaged and then cut.
TEST(ImageRobust, RandomThumbRecords)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; round++)
    {
        std::string bytes;
        switch (round % 3)
        {
        case 0: bytes = RandomBytes(rng, static_cast<int>(rng() % 64)); break;
        case 1:
        {
            // A plausible header with a body that lies about its size.
            IOBuffer out;
            // Versions run from 0 to 2 and sizes from -2 to 17. The cast comes before the
            // subtraction, so small draws really become negative and do not wrap as unsigned
            // numbers.
            out.WriteInt(static_cast<int>(rng() % 3));
            out.WriteInt(static_cast<int>(rng() % 20) - 2);
            out.WriteInt(static_cast<int>(rng() % 20) - 2);
            // In a version 1 record this int sits where the nested length belongs, so it may be
            // negative or far larger than the tail of at most 199 bytes.
            out.WriteInt(static_cast<int>(rng()));
            std::string tail = RandomBytes(rng, static_cast<int>(rng() % 200));
            out.WriteRaw(tail.data(), static_cast<int>(tail.size()));
            bytes.assign(out.GetData(), out.GetLength());
            break;
        }
        default:
        {
            // Corrupt body and nested length (the header's size stays small: a record may
            // legitimately claim a large picture whose missing bytes read as 0).
            std::string whole = ValidThumb(static_cast<int>(rng() % 2), 4, 4, rng);
            // Offsets start at 12, which leaves version, width and height intact. The cut below
            // may still remove part of the header.
            for (int flips = 0; flips < 4; flips++)
                whole[12 + rng() % (whole.size() - 12)] = static_cast<char>(rng());
            bytes = whole.substr(0, rng() % (whole.size() + 1));
        }
        }
        Image image;
        LoadThumbBytes(bytes, image);
    }
}

class ImageRobustFiles : public ::testing::Test
{
protected:
    void SetUp() override { dir = EnterImages(); }
    std::string dir;
};

TEST_F(ImageRobustFiles, RandomAndTruncatedMixImages)
{
    std::mt19937 rng(7);
    Image colour;
    Fill(colour, 2, 2, 1, 2, 3, 255);
    Graphics_Core::SaveImage_PNG((dir + "src.png").c_str(), colour.mPixels, 2, 2);
    std::string png = ReadBytes(dir + "src.png");
    // An empty file would make the container meaningless, so the test stops here instead of going
    // on.
    ASSERT_FALSE(png.empty());
    // The container holds two pairs of extension and file bytes, the mask first and the colour
    // second. Real PNG data lets lightly damaged containers get as far as the decoder.
    IOBuffer good;
    good.WriteString("png");
    good.WriteBytes(png.data(), static_cast<int>(png.size()));
    good.WriteString("png");
    good.WriteBytes(png.data(), static_cast<int>(png.size()));
    std::string whole(good.GetData(), good.GetLength());

    for (int round = 0; round < 300; round++)
    {
        std::string bytes;
        if (round % 3 == 0)
            bytes = RandomBytes(rng, static_cast<int>(rng() % 128));
        else if (round % 3 == 1)
            bytes = whole.substr(0, rng() % whole.size());
        else
        {
            bytes = whole;
            for (int flips = 0; flips < 3; flips++)
                bytes[rng() % bytes.size()] = static_cast<char>(rng());
        }
        // Each round has its own base name. A container that unpacks leaves picture files behind,
        // and a later round with the same name could load those instead of its own data.
        std::string base = "mix" + std::to_string(round);
        WriteBytes(dir + base + ".miximage", bytes);
        Image image;
        image.Load(("images://" + base).c_str());
        if (image.mPixels)
        {
            unsigned sum = 0;
            for (int i = 0; i < image.mWidth * image.mHeight * 4; i++) sum += image.mPixels[i];
            (void)sum;
        }
        // Whatever the container held, nothing lands outside the images folder under a stored name.
        EXPECT_FALSE(FileExists(dir + "../" + base + ".png"));
    }
}

TEST_F(ImageRobustFiles, TruncatedAndCorruptPictureFiles)
{
    std::mt19937 rng(5);
    Image colour;
    Fill(colour, 7, 5, 10, 20, 30, 255);
    Graphics_Core::SaveImage_PNG((dir + "p.png").c_str(), colour.mPixels, 7, 5);
    std::string png = ReadBytes(dir + "p.png");
    // The rounds below take remainders by the file size, so an empty file would mean a division by
    // zero.
    ASSERT_FALSE(png.empty());
    for (int round = 0; round < 200; round++)
    {
        std::string bytes = png;
        if (round % 2 == 0)
            bytes = png.substr(0, rng() % png.size());
        else
            for (int flips = 0; flips < 4; flips++)
                bytes[rng() % bytes.size()] = static_cast<char>(rng());
        WriteBytes(dir + "c.png", bytes);
        Image image;
        image.Load("images://c.png");
        if (image.mPixels)
        {
            EXPECT_GT(image.mWidth, 0);
            unsigned sum = 0;
            for (int i = 0; i < image.mWidth * image.mHeight * 4; i++) sum += image.mPixels[i];
            (void)sum;
        }
        // The same bytes also go to the memory decoder directly. On success the caller owns the
        // pixel array and frees it with delete[]; on failure the width must keep its starting
        // value -5, which no decoded picture could have.
        unsigned char* pixels = nullptr;
        int w = -5, h = -5;
        if (Graphics_Core::LoadImageMem_PNG(reinterpret_cast<unsigned char const*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &pixels, &w, &h))
            delete[] pixels;
        else
            EXPECT_EQ(w, -5);
    }
}

}  // namespace
