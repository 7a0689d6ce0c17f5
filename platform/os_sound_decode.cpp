// libsndfile over bytes in memory or an open file: whole-file decoding for sounds, incremental
// for streams.
#include "platform/os_sound_decode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace Sound_Core
{

namespace
{

sf_count_t VirtualLength(void* user)
{
    return static_cast<SoundDecoder*>(user)->mSize;
}

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    SoundDecoder* d = static_cast<SoundDecoder*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = d->mPos;
    else if (whence == SEEK_END)
        base = d->mSize;
    else if (whence != SEEK_SET)
        return -1;
    // A hostile header can ask for any offset: refuse what would overflow or go before the start.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    d->mPos = base + offset;
    return d->mPos;
}

sf_count_t VirtualRead(void* ptr, sf_count_t count, void* user)
{
    SoundDecoder* d = static_cast<SoundDecoder*>(user);
    if (count <= 0 || d->mPos >= d->mSize) return 0;
    sf_count_t left = d->mSize - d->mPos;
    sf_count_t n = count < left ? count : left;
    if (d->mFd < 0)
    {
        std::memcpy(ptr, d->mBytes + d->mPos, static_cast<size_t>(n));
        d->mPos += n;
        return n;
    }
    sf_count_t done = 0;
    while (done < n)
    {
        ssize_t got = pread(d->mFd, static_cast<char*>(ptr) + done, static_cast<size_t>(n - done),
                            static_cast<off_t>(d->mPos + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // an error, or the file is shorter than it was: it ends here
        done += got;
    }
    d->mPos += done;
    return done;
}

sf_count_t VirtualWrite(void const*, sf_count_t, void*)
{
    return 0;
}

sf_count_t VirtualTell(void* user)
{
    return static_cast<SoundDecoder*>(user)->mPos;
}

bool SupportedFormat(int format)
{
    int major = format & SF_FORMAT_TYPEMASK;
    int sub = format & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) return true;
    if (major == SF_FORMAT_MPEG) return true;
    return major == SF_FORMAT_OGG && sub == SF_FORMAT_VORBIS;
}

// The RIFF WAVE check of IsCutShort over any way of reading the file's bytes: read(at, out, n)
// fills out with n bytes from offset at, false when they are not there.
template <typename ReadAt>
bool CutShort(int64_t size, ReadAt read)
{
    unsigned char b[12];
    if (size < 12 || !read(0, b, 12)) return false;
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return false;
    int64_t at = 12;
    while (at + 8 <= size)
    {
        if (!read(at, b, 8)) return false;
        int64_t length =
            int64_t(b[4]) | int64_t(b[5]) << 8 | int64_t(b[6]) << 16 | int64_t(b[7]) << 24;
        if (std::memcmp(b, "data", 4) == 0) return at + 8 + length > size;
        at += 8 + length + (length & 1);  // chunks are padded to an even length
    }
    return false;  // no data chunk: not a cut file but not a sound either (Open refuses it)
}

}  // namespace

SoundDecoder::~SoundDecoder()
{
    Close();
}

void SoundDecoder::Close()
{
    if (mFile) sf_close(mFile);
    mFile = nullptr;
    mResting = false;
    mInfo = SF_INFO{};
}

bool SoundDecoder::Open(char const* bytes, int64_t size)
{
    Close();
    if (!bytes || size <= 0) return false;
    mBytes = bytes;
    mFd = -1;
    mSize = size;
    mPos = 0;
    return OpenVirtual();
}

bool SoundDecoder::OpenFile(int fd)
{
    Close();
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return false;
    mBytes = nullptr;
    mFd = fd;
    mSize = info.st_size;
    mPos = 0;
    return OpenVirtual();
}

bool SoundDecoder::OpenVirtual()
{
    static SF_VIRTUAL_IO io = {VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
    mFile = sf_open_virtual(&io, SFM_READ, &mInfo, this);
    if (!mFile) return false;
    if (!SupportedFormat(mInfo.format) || mInfo.channels < 1 || mInfo.channels > 1024 ||
        mInfo.samplerate < 1 || mInfo.samplerate > 768000)
    {
        Close();
        return false;
    }
    return true;
}

void SoundDecoder::Rest()
{
    if (!mFile) return;
    sf_close(mFile);
    mFile = nullptr;
    mScratch = std::vector<float>();
    mResting = true;
}

bool SoundDecoder::Awake()
{
    if (mFile) return true;
    if (!mResting) return false;
    // The same source as before: it opened then, and its format is known (mInfo is kept).
    SF_INFO info = mInfo;
    mPos = 0;
    mResting = false;
    if (!OpenVirtual()) return false;
    mInfo = info;
    return true;
}

int SoundDecoder::Read(float* out, int frames)
{
    if (frames <= 0 || !Awake()) return 0;
    int channels = mInfo.channels;
    if (channels <= 2)
    {
        sf_count_t n = sf_readf_float(mFile, out, frames);
        return n > 0 ? static_cast<int>(n) : 0;
    }
    mScratch.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    sf_count_t n = sf_readf_float(mFile, mScratch.data(), frames);
    if (n <= 0) return 0;
    for (sf_count_t i = 0; i < n; i++)
    {
        out[i * 2] = mScratch[static_cast<size_t>(i * channels)];
        out[i * 2 + 1] = mScratch[static_cast<size_t>(i * channels + 1)];
    }
    return static_cast<int>(n);
}

bool SoundDecoder::Seek(int64_t frame)
{
    if (!Awake()) return false;
    return sf_seek(mFile, frame, SEEK_SET) == frame;
}

bool SoundDecoder::IsCutShort(char const* bytes, int64_t size)
{
    if (!bytes) return false;
    return CutShort(size, [&](int64_t at, unsigned char* out, int n) {
        if (at < 0 || at + n > size) return false;
        std::memcpy(out, bytes + at, static_cast<size_t>(n));
        return true;
    });
}

bool SoundDecoder::IsFileCutShort(int fd)
{
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return false;
    return CutShort(info.st_size, [&](int64_t at, unsigned char* out, int n) {
        return pread(fd, out, static_cast<size_t>(n), static_cast<off_t>(at)) == n;
    });
}

bool SoundDecoder::DecodeAll(char const* bytes, int64_t size, std::vector<float>& samples,
                             int& channels, int& rate, bool* cutShort)
{
    if (cutShort) *cutShort = false;
    SoundDecoder d;
    if (!d.Open(bytes, size)) return false;
    channels = d.OutChannels();
    rate = d.SampleRate();
    samples.clear();
    // The header's frame count is not trusted for the allocation: the frames are read in pieces
    // and the total is held to what one OpenAL buffer can take (its size is an int of bytes).
    int64_t const limit = INT_MAX / (static_cast<int64_t>(channels) * 4);
    int const piece = 16384;
    int64_t frames = 0;
    for (;;)
    {
        if (frames + piece > limit) return false;
        samples.resize(static_cast<size_t>((frames + piece) * channels));
        int n = d.Read(samples.data() + frames * channels, piece);
        if (n <= 0) break;
        frames += n;
    }
    bool failed = sf_error(d.mFile) != SF_ERR_NO_ERROR;
    if (failed && frames == 0) return false;
    if (cutShort) *cutShort = failed || IsCutShort(bytes, size);
    samples.resize(static_cast<size_t>(frames * channels));
    samples.shrink_to_fit();
    return frames > 0;
}

}  // namespace Sound_Core
