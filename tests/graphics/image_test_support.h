// Test helpers for pictures: a private package folder with an "images" sub-folder, small
// pictures built pixel by pixel, and raw file writing.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "graphics/zarn_image.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"

namespace imagetest
{

// A fresh home; answers the file-system folder behind "images://".
inline std::string EnterImages()
{
    std::string home = testhome::Enter();
    OS_Core::InstallEngineLink();  // the engine's file calls reach this layer's files
    mkdir((home + "/package").c_str(), 0700);
    mkdir((home + "/package/images").c_str(), 0700);
    return home + "/package/images/";
}

inline void MakeImage(Image& image, int w, int h, std::vector<unsigned char> const& bytes)
{
    image.MakeBlank(w, h);
    for (size_t i = 0; i < bytes.size() && i < static_cast<size_t>(w) * h * 4; i++)
        image.mPixels[i] = bytes[i];
}

// A picture whose every pixel is the given four bytes.
inline void Fill(Image& image, int w, int h, unsigned char b0, unsigned char b1, unsigned char b2,
                 unsigned char b3)
{
    image.MakeBlank(w, h);
    for (int i = 0; i < w * h; i++)
    {
        image.mPixels[i * 4] = b0;
        image.mPixels[i * 4 + 1] = b1;
        image.mPixels[i * 4 + 2] = b2;
        image.mPixels[i * 4 + 3] = b3;
    }
}

inline void WriteBytes(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(std::string const& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::vector<unsigned char> Pixel(Image& image, int x, int y)
{
    unsigned char* p = image.GetPixelPtr(x, y);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace imagetest
