// The GIF writer: builds a looping GIF89a animation from four-byte pixels, one frame at a time,
// either in memory (qgf_gif_begin, _frame, _end: the whole file is handed back as one block from
// the C allocator) or straight into a file (qgf_gif_begin_to_file, _frame_to_file,
// _end_to_file: each frame is written out as it is made, so only one frame is held at a time).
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
    // Writing to a file: the open temporary file (a FILE*) and the file's own path (malloc),
    // which the temporary file replaces when the animation ends whole.
    void* file = nullptr;
    char* path = nullptr;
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

// Starts a file of the given screen size at path (a plain file system path). The file is
// written as "<path>.part" and takes the path's place only when qgf_gif_end_to_file ends it
// whole, so an existing file is never left half written. 1 on success; 0 for a size outside
// 1..65535, a file that cannot be made, or no memory (the later calls then do nothing).
int qgf_gif_begin_to_file(QgfGifState* state, char const* path, int width, int height);

// Appends one frame as qgf_gif_frame does and writes it to the file. 1 on success; 0 as for
// qgf_gif_frame, or when the file cannot be written (the writer then fails).
int qgf_gif_frame_to_file(QgfGifState* state, uint8_t const* pixels, int centiSecondsPerFrame,
                          int maxBitDepth, int pitchInBytes);

// Ends the file and puts it in place. 1 when the whole animation was written; 0 otherwise, and
// then nothing is left behind (an earlier file at the path stays as it was). The state is
// empty afterwards.
int qgf_gif_end_to_file(QgfGifState* state);
