// Image: writing pictures as JPEG files and as one-frame or animated GIF files through the
// platform's encoders.
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_image.h"
#include "platform/os_gif_writer.h"
#include "platform/os_jpeg_writer.h"
#include "graphics/internal/zarn_image_export.h"

JPGStruct* gJPGStruct = nullptr;

void JPGOut(unsigned char byte)
{
    JPGStruct* out = gJPGStruct;
    if (!out || out->mFailed || !out->mBuffer) return;
    if (out->mCount >= out->mBuffer->GetLength())
    {
        // Out of room: double the buffer (the bytes so far stay where they are).
        long long want = static_cast<long long>(out->mBuffer->GetLength()) * 2 + 4096;
        if (want > INT_MAX) want = INT_MAX;
        bool grown = false;
        if (want > out->mCount)
        {
            try
            {
                out->mBuffer->Seek(0);
                grown = out->mBuffer->EnsureDataFit(static_cast<int>(want));
            }
            catch (std::bad_alloc const&)
            {
                grown = false;
            }
        }
        if (!grown)
        {
            out->mFailed = true;
            return;
        }
        out->mPosition = reinterpret_cast<unsigned char*>(out->mBuffer->GetData()) + out->mCount;
    }
    *out->mPosition++ = byte;
    out->mCount++;
}

namespace
{

// Writes the bytes (none for an empty block) as the whole file.
void CommitBytes(String const& name, void const* data, size_t size)
{
    IOBuffer out;
    if (data && size > 0 && size <= static_cast<size_t>(INT_MAX))
        out.WriteRaw(data, static_cast<int>(size));
    out.CommitFile(name);
}

// The animation exporters' common part; delayOf gives frame i's delay.
template <typename DelayOf>
void ExportAnimation(String const& name, Array<Image*>& frames, DelayOf delayOf)
{
    // The screen size comes from the first frame and every frame is read at that size, so a
    // list without frames, or with a frame of another size, is refused.
    int const n = frames.Size();
    if (n < 1) return;
    Image const* first = frames[0];
    if (!first || !first->mPixels) return;
    for (int i = 0; i < n; i++)
    {
        Image const* frame = frames[i];
        if (!frame || !frame->mPixels || frame->mWidth != first->mWidth ||
            frame->mHeight != first->mHeight)
            return;
    }
    QgfGifState state;
    qgf_gif_begin(&state, first->mWidth, first->mHeight);
    for (int i = 0; i < n; i++)
        qgf_gif_frame(&state, frames[i]->mPixels, delayOf(i), 32, first->mWidth * 4);
    QgfGifResult result = qgf_gif_end(&state);
    CommitBytes(name, result.data, result.dataSize);
    qgf_gif_free(result);
}

}  // namespace

void Image::ExportJPG(String name, unsigned char quality)
{
    unsigned short const width = static_cast<unsigned short>(mWidth & 0xffff);
    unsigned short const height = static_cast<unsigned short>(mHeight & 0xffff);
    IOBuffer out;
    JPGStruct record;
    record.mBuffer = &out;
    if (mPixels && width > 0 && height > 0)
    {
        // Red, green and blue of every pixel in order; alpha is dropped.
        size_t const count = static_cast<size_t>(width) * height;
        std::vector<unsigned char> colour;
        try
        {
            colour.resize(count * 3);
        }
        catch (std::bad_alloc const&)
        {
            colour.clear();
        }
        if (!colour.empty())
        {
            for (size_t i = 0; i < count; i++)
            {
                colour[i * 3 + 0] = mPixels[i * 4 + 0];
                colour[i * 3 + 1] = mPixels[i * 4 + 1];
                colour[i * 3 + 2] = mPixels[i * 4 + 2];
            }
            // Ten bytes a pixel and room for the headers; JPGOut grows the buffer when a
            // picture needs more.
            long long reserve = static_cast<long long>(count) * 10 + 4096;
            if (reserve > INT_MAX / 2) reserve = INT_MAX / 2;
            try
            {
                out.EnsureDataFit(static_cast<int>(reserve));
            }
            catch (std::bad_alloc const&)
            {
                out.Reset(true);
            }
            record.mPosition = reinterpret_cast<unsigned char*>(out.GetData());
            gJPGStruct = &record;
            TooJpeg::writeJpeg(JPGOut, colour.data(), width, height, true, quality, false, nullptr);
            gJPGStruct = nullptr;
        }
    }
    // A stream that could not be held whole is not written in part.
    out.SetLength(record.mFailed ? 0 : record.mCount);
    out.CommitFile(name);
}

void Image::ExportGIF(String name)
{
    QgfGifState state;
    qgf_gif_begin(&state, mWidth, mHeight);
    if (mPixels) qgf_gif_frame(&state, mPixels, 0, 32, mWidth * 4);
    QgfGifResult result = qgf_gif_end(&state);
    CommitBytes(name, result.data, result.dataSize);
    qgf_gif_free(result);
}

void Image::ExportGIF(String name, Array<Image*> frames, int delay)
{
    ExportAnimation(name, frames, [delay](int) { return delay; });
}

void Image::ExportGIF(String name, Array<Image*> frames, Array<int> delays)
{
    int const known = delays.Size();
    ExportAnimation(name, frames, [&delays, known](int i) { return i < known ? delays[i] : 0; });
}
