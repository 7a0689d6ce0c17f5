// ImageToMask: an image's transparent pixels listed as source text.
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string.h"
#include "graphics/zarn_image.h"

// Walks the picture column by column and writes one assignment for each pixel whose alpha is below
// 255, so a wholly opaque picture yields just the declaration line.
void ImageToMask(Image& image, String path)
{
    IOBuffer out;
    out.WriteLine("Image* aImagePtr;");
    for (int x = 0; x < image.mWidth; ++x)
        for (int y = 0; y < image.mHeight; ++y)
        {
            unsigned char const* pixel = image.GetPixelPtr(x, y);
            if (!pixel || pixel[3] == 255) continue;
            out.WriteLine(Sprintf("aImagePtr->GetPixelPtr(%d,%d)->mA=%d;", x, y, int(pixel[3])));
        }
    out.CommitFile(path);
}
