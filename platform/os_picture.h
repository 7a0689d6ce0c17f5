// Graphics_Core picture files: decoding picture files into plain 32-bit pixels and writing such
// pixels out as PNG files (SDL2_image).
//
// Pixels handed out and taken in are rows of 4 bytes per pixel in the order red, green, blue,
// alpha, top row first, rows following each other directly. Paths may carry a program-path
// prefix ("images://..."), resolved through Common::FixPath.
//
// Threads: any thread may decode. PNG and JPEG files decode side by side on several threads (each
// decode has its own reader and decoder state); files of any other format decode one at a time
// under the image-load lock, which a caller can also take to hold those decodes back. Conversion
// and copying always run outside the lock.
#pragma once

namespace Graphics_Core
{

// Decodes the file (any format the decoder reads, recognised by content). On success the caller
// owns *pixels (w * h * 4 bytes, delete[]) and true is answered; on failure false, outputs
// untouched, and the console names the file and the reason: it could not be opened, it does not
// decode (cut short, damaged, not a picture), or it is larger than the largest texture the
// graphics core can make (GetMaxTextureSize, checked from the file's header before decoding).
// Each decode is announced to the graphics link (PlatformGraphicsLink::PictureDecoding).
bool LoadImage_PNG(char const* path, unsigned char** pixels, int* w, int* h);
bool LoadImage_JPG(char const* path, unsigned char** pixels, int* w, int* h);
bool LoadImage_GIF(char const* path, unsigned char** pixels, int* w, int* h);
// The same from a file image held in memory (no lock taken).
bool LoadImageMem_PNG(unsigned char const* data, int size, unsigned char** pixels, int* w, int* h);
// Writes w x h pixels as a PNG file at the resolved path; reports nothing.
void SaveImage_PNG(char const* path, unsigned char const* rgba, int w, int h);

// Take and release the image-load lock. Taking it also makes sure the graphics lock exists and
// threads are marked enabled (EnableThreadGraphics).
void ImageLoadThreadLock();
void ImageLoadThreadUnlock();

// Starts the decoders' libraries once; the graphics core calls it on the main thread before any
// worker decodes. Decoding calls it too, so a picture never meets an unstarted decoder.
void StartPictureDecoders();

}  // namespace Graphics_Core
