// Decoding sound files with libsndfile (the sound core's own helper): from bytes held in memory,
// or from an open file read a piece at a time as the frames are asked for.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <vector>

namespace Sound_Core
{

// A decoder over file bytes or an open file, neither of which it owns. Only WAV, MP3 and Ogg Vorbis
// content is accepted; the content decides, not the file's name. Output is 32-bit float frames with
// the file's own rate; files with more than two channels are given as their first two.
class SoundDecoder
{
public:
    SoundDecoder() = default;
    ~SoundDecoder();
    SoundDecoder(SoundDecoder const&) = delete;
    SoundDecoder& operator=(SoundDecoder const&) = delete;

    // False when the bytes are not a supported, readable sound file.
    bool Open(char const* bytes, int64_t size);
    // The same over a file open to read (kept open by the caller while the decoder is in use):
    // only what is decoded is read, so a long song costs no more memory than a short one. A file
    // that shrinks while it is read simply ends early.
    bool OpenFile(int fd);
    void Close();

    // Lets go of the decoding state (for Ogg Vorbis about 200 KB: its code books and buffers)
    // until the next Read or Seek, which opens the source again, from its first frame: for a
    // stream that is loaded long before it plays, or never plays. The format stays known.
    void Rest();

    int FileChannels() const { return mInfo.channels; }
    int OutChannels() const { return mInfo.channels > 2 ? 2 : mInfo.channels; }
    int SampleRate() const { return mInfo.samplerate; }

    // Reads up to `frames` frames into out (OutChannels() floats per frame); the frames read,
    // 0 at the end or on an error.
    int Read(float* out, int frames);
    // Moves to a frame from the start; false when the file cannot seek there.
    bool Seek(int64_t frame);

    // Decodes a whole file: frames are interleaved OutChannels() floats. False on any failure,
    // on no frames at all, or when the frames would not fit one playback buffer. A file that
    // ends before its sound data does (IsCutShort, or a decode that stops on an error after some
    // frames) still gives the frames that are there, and sets *cutShort when given.
    static bool DecodeAll(char const* bytes, int64_t size, std::vector<float>& samples,
                          int& channels, int& rate, bool* cutShort = nullptr);
    // True when the bytes are a RIFF WAVE file whose sound data chunk claims more bytes than the
    // file holds (a file cut short in copying or downloading).
    static bool IsCutShort(char const* bytes, int64_t size);
    // The same for an open file.
    static bool IsFileCutShort(int fd);

    // The virtual-file state libsndfile reads through: the bytes, or the file when mFd >= 0.
    char const* mBytes = nullptr;
    int mFd = -1;
    int64_t mSize = 0;
    int64_t mPos = 0;

private:
    bool OpenVirtual();
    // Open: true at once; resting: opens the source again; closed: false.
    bool Awake();

    SNDFILE* mFile = nullptr;
    SF_INFO mInfo{};
    bool mResting = false;
    std::vector<float> mScratch;
};

}  // namespace Sound_Core
