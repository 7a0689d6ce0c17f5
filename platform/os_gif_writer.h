// The GIF writer: builds a looping GIF89a animation in memory from four-byte pixels, one frame
// at a time, and hands the whole file back as one block from the C allocator.
//
// Every frame gets its own colour table. A frame of at most as many colours as its table can
// hold keeps its colours exactly; otherwise a median cut over the frame's colours chooses the
// table. The frame's colour depth (the bits of a table index, 1 to 8, at most the maximum the
// caller gives) is the smallest that holds the table. Pixel indices are LZW-compressed.
#pragma once

#include <cstddef>
#include <cstdint>

// The file being built; made by qgf_gif_begin and opaque to callers.
struct QgfGifState
{
    uint8_t* data = nullptr;  // the file so far (malloc)
    size_t size = 0;
    size_t capacity = 0;
    int width = 0;
    int height = 0;
    bool failed = false;  // out of memory or refused: the later calls do nothing
};

// The finished file: data from malloc (free it with free or qgf_gif_free), size in bytes.
// Empty (null, 0) when the writer ran out of memory or was never started.
struct QgfGifResult
{
    void* data = nullptr;
    size_t dataSize = 0;
};

// 0: frames are read as red, green, blue, alpha; otherwise as blue, green, red, alpha.
extern int qgf_gif_bgra_flag;
// Pixels whose alpha is below this value are transparent; 0: none is.
extern int qgf_gif_alpha_threshold;

// Starts a file of the given screen size that loops without end. 1 on success; 0 for a size
// outside 1..65535 or when out of memory (the later calls then do nothing and the result is
// empty).
int qgf_gif_begin(QgfGifState* state, int width, int height);

// Appends one frame of the screen's size: pixels rows from the top, pitch bytes apart (0 means
// width x 4), delay in hundredths of a second (limited to 0..65535), colour depth at most
// maxBitDepth bits (at least 1; GIF tables hold at most 8). 1 on success; 0, appending nothing,
// for missing pixels or a pitch shorter than a row, and when the writer has failed.
int qgf_gif_frame(QgfGifState* state, uint8_t const* pixels, int centiSecondsPerFrame,
                  int maxBitDepth, int pitchInBytes);

// Ends the file and hands it over; the state is empty afterwards.
QgfGifResult qgf_gif_end(QgfGifState* state);

// Frees a result's data.
void qgf_gif_free(QgfGifResult result);
