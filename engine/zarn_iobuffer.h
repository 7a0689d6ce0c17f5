// IOBuffer: the engine's byte buffer and value serialiser.
//
// Every file, save, level, sprite-bundle stream, recording, download and cloud
// entry passes through an IOBuffer, so the conventions here are the storage
// format of everything the program keeps:
//   - numbers are little-endian in their natural widths; floats and doubles are
//     their IEEE 754 bits;
//   - a text is an int32 n (byte length + 1), the bytes, then one zero byte;
//   - a byte block or nested buffer is an int32 length, then the bytes.
//
// One cursor serves reading and writing. Writers grow the buffer at the cursor
// (overwriting in place inside the data, lengthening it past the end). Readers
// follow one rule: a read exactly at the end returns 0 without complaint, a
// read that would cross the end returns 0 and sets the sticky error flag, and
// once the flag is set every read returns 0 or an empty text until the buffer
// is given new contents. No read ever touches memory outside the valid bytes,
// whatever counts the data holds.
//
// A buffer belongs to one thread at a time.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/zarn_string.h"

struct GlobalID;
class Matrix;
class SuperBits;
class ZarnRandom;
template <class T>
class Array;

static_assert(std::endian::native == std::endian::little,
              "IOBuffer stores values in memory order, which must be little-endian");

class IOBuffer
{
public:
    // Bits of GetFlags().
    enum : unsigned char
    {
        kBorrowed = 1,   // the data belongs to somebody else and is never released here
        kFixedSize = 2,  // every write is refused
        kInFlight = 4,   // the buffer is on the global list of buffers with a transfer running
    };

    // ---------------------------------------------------------------------
    // Record and lifetime
    // ---------------------------------------------------------------------
    // An empty buffer: no data, length, capacity and cursor 0, no flags, no error.
    IOBuffer() = default;
    // Releases owned data and leaves the in-flight list.
    virtual ~IOBuffer();

    // A buffer owns (or borrows) one block; copies are made explicitly with Copy.
    IOBuffer(IOBuffer const&) = delete;
    IOBuffer& operator=(IOBuffer const&) = delete;

    char* GetData() { return mData; }
    char const* GetData() const { return mData; }
    int GetLength() const { return mLength; }
    // The capacity as the buffer reports it: the size of the block as if it had
    // grown to exactly what was needed each time (see EnsureDataFit).
    int GetCapacity() const { return mCapacity; }
    int GetCursor() const { return mCursor; }
    int GetBytesLeft() const { return mLength - mCursor; }
    // At its end when the cursor has reached the length (or there is no data).
    bool IsAtEnd() const { return mCursor >= mLength || mData == nullptr; }
    bool IsError() const { return mError; }

    unsigned char GetFlags() const;
    bool IsBorrowed() const { return (mFlags & kBorrowed) != 0; }
    bool IsFixedSize() const { return (mFlags & kFixedSize) != 0; }
    // A fixed-size buffer refuses every write; Reset clears the flag.
    void SetFixedSize(bool on);

    // Sets the number of valid bytes, for code that fills the block through
    // GetData() after EnsureDataFit. Clamped to 0 .. capacity; the cursor is
    // kept inside the new length.
    void SetLength(int n);

    // ---------------------------------------------------------------------
    // Sources, reset, growth and copies
    // ---------------------------------------------------------------------
    // A source first releases owned data, clears the borrowed flag and takes the
    // buffer off the in-flight list; the new contents start with cursor 0 and
    // the error flag clear.

    // File sources (zarn_iobuffer_file.cpp). The whole file becomes owned data
    // (length = capacity = size); a missing or unreadable file leaves the buffer
    // empty with the error flag set, an existing empty file gives an empty
    // buffer with the flag clear.
    virtual void SetFileSource(char const* name);
    // The first n bytes of the file (a shorter file reads as zero bytes behind
    // its end); the length is n.
    virtual void SetFileSource(char const* name, int n);

    // An owned copy of exactly n bytes at p; empty when n <= 0 or p is null.
    virtual void SetMemorySource(void* p, int n);
    // Takes p itself as the data (no copy), length = capacity = n. With own
    // false the block is borrowed; with own true the buffer releases it later
    // with free(), so it must come from malloc. n <= 0 or a null p behaves as
    // Reset(true).
    virtual void SetMemoryPointerSource(void* p, int n, bool own);
    // Length, cursor and error flag to 0; fixed-size and in-flight flags clear.
    // With release, owned data is freed (and the borrowed flag cleared);
    // without, the block stays for reuse.
    virtual void Reset(bool release);
    // Makes room for n bytes at the cursor: the length becomes at least
    // cursor + n (new bytes are zero). False, changing nothing, on a fixed-size
    // buffer (or a size past the int32 range); true otherwise. A buffer that
    // outgrows a borrowed block moves to owned memory.
    virtual bool EnsureDataFit(int n);
    // This buffer's data becomes a copy of the other's valid bytes. When this
    // buffer's capacity is at least the other's capacity, the bytes go into the
    // existing block and the flags stay (the cursor keeps its place, kept inside
    // the new length); otherwise a block of exactly the other's length is
    // allocated, the borrowed and in-flight flags are cleared and the cursor is
    // taken over from the other. The error flag is not touched.
    virtual void Copy(IOBuffer* other);
    // An owned copy of the other's bytes start .. start + n - 1, cursor 0. The
    // part of the range outside the other's valid bytes is dropped.
    virtual void Copy(IOBuffer* other, int start, int n);
    // Like Copy(IOBuffer*) for the n bytes at p: into the existing block when
    // the capacity is at least n, otherwise into a new block of exactly n bytes
    // with cursor 0.
    virtual void Copy(char* p, int n);

    // Adds the other's valid bytes behind this buffer's last valid byte; the
    // cursor does not move. Nothing on a fixed-size buffer.
    void Append(IOBuffer* other);

    // ---------------------------------------------------------------------
    // Cursor (never negative; it may stand past the end after Seek, where
    // reads fail and the next write lengthens the data, zero-filling the gap)
    // ---------------------------------------------------------------------
    void Seek(int pos);
    void Rewind(int n);
    void FastForward(int n);
    void SeekEnd() { mCursor = mLength; }
    void SeekBeginning() { mCursor = 0; }

    // ---------------------------------------------------------------------
    // Fixed-width values
    // ---------------------------------------------------------------------
    // A writer stores its value at the cursor and advances; a refused write
    // (fixed-size buffer) writes nothing and leaves the cursor. A reader returns
    // 0 at the end or after an error; a value that would cross the end returns
    // 0, sets the error flag and leaves the cursor.
    void WriteChar(char v) { WriteValue(v); }
    void WriteUChar(unsigned char v) { WriteValue(v); }
    void WriteShort(short v) { WriteValue(v); }
    void WriteVBIndex(short v) { WriteValue(v); }
    void WriteUShort(unsigned short v) { WriteValue(v); }
    void WriteInt(int v) { WriteValue(v); }
    void WriteUInt(unsigned int v) { WriteValue(v); }
    void WriteLongLong(long long v) { WriteValue(v); }
    void WriteFloat(float v) { WriteValue(v); }
    void WriteDouble(double v) { WriteValue(v); }
    void WriteBool(bool v) { WriteValue(static_cast<unsigned char>(v ? 1 : 0)); }

    char ReadChar() { return ReadValue<char>(); }
    unsigned char ReadUChar() { return ReadValue<unsigned char>(); }
    short ReadShort() { return ReadValue<short>(); }
    short ReadVBIndex() { return ReadValue<short>(); }
    unsigned short ReadUShort() { return ReadValue<unsigned short>(); }
    int ReadInt() { return ReadValue<int>(); }
    unsigned int ReadUInt() { return ReadValue<unsigned int>(); }
    long long ReadLongLong() { return ReadValue<long long>(); }
    float ReadFloat() { return ReadValue<float>(); }
    double ReadDouble() { return ReadValue<double>(); }
    // The lowest bit of the stored byte.
    bool ReadBool() { return (ReadValue<unsigned char>() & 1) != 0; }

    // ---------------------------------------------------------------------
    // Framed values
    // ---------------------------------------------------------------------
    // Text: int32 n = byte length + 1, the bytes, a zero byte. The text is taken
    // up to its first zero byte; an unset String or a null pointer is written as
    // the empty text.
    void WriteString(String const& text);
    void WriteString(char const* text);
    // The stored text up to its first zero byte (at most n bytes); the cursor
    // advances by the whole frame. An empty text at the end or after an error.
    // A frame whose length is negative or runs past the end reads as an empty
    // text WITHOUT setting the error flag; the cursor then stands just behind
    // the length word.
    String ReadString();

    // Byte block: int32 n, then n raw bytes. Null p or n <= 0 writes an empty
    // block.
    void WriteBytes(void const* p, int n);
    // Copies a stored block into dst and returns its size. A block whose stored
    // size is negative or larger than the bytes left touches nothing, sets the
    // error flag and returns 0 (the cursor stands behind the length word).
    // dst must have room for the stored size (see PeekReadBytes).
    int ReadBytes(void* dst);
    // The same, refusing (as for a bad size) a block larger than room bytes.
    int ReadBytes(void* dst, int room);
    // The stored size of the block at the cursor, without moving the cursor: 0
    // at the end or after an error; 0 and the error flag when fewer than 4
    // bytes remain.
    int PeekReadBytes();

    // Raw bytes without framing. A null p or n <= 0 writes nothing.
    void WriteRaw(void const* p, int n);
    // Copies n bytes into dst and advances. When fewer than n bytes remain,
    // dst's n bytes are zeroed and the error flag is set. Unlike the other
    // readers it copies whenever the bytes are there, error flag or not. A
    // negative n touches nothing and sets the error flag.
    void ReadRaw(void* dst, int n);

    // Nested buffer: int32 n = the other buffer's length, then its valid bytes.
    void WriteBuffer(IOBuffer const& other);
    // dst is reset (released) and receives the nested bytes, cursor 0. A stored
    // length that is negative or larger than the bytes left leaves dst empty,
    // allocates nothing and sets this buffer's error flag. Reading a buffer into
    // itself sets the error flag and changes nothing else.
    void ReadBuffer(IOBuffer& dst);

    // ---------------------------------------------------------------------
    // Peeks (the cursor does not move)
    // ---------------------------------------------------------------------
    // The signed byte at cursor + offset: 0 at the end or after an error; 0 and
    // the error flag when that position is at or past the length; 0 for a
    // position before the first byte.
    char PeekChar(int offset);
    // Whether the bytes from cursor + offset equal the text (without its zero
    // byte). False at the end or after an error; true for an empty text; false
    // and the error flag when that position is at or past the length; false
    // when the text would run past the data or the position lies before it.
    bool IsPeekString(int offset, char const* text);

    // ---------------------------------------------------------------------
    // Compact floats, text lines and checksums (zarn_iobuffer_text.cpp)
    // ---------------------------------------------------------------------
    // Compact floats: each part is written and read by the fixed-width rule
    // of its width; a missing part reads as 0. All arithmetic is single
    // precision and every truncation is toward zero. A fraction byte b reads
    // as b / 255.
    //   SafeFloat   int32 whole, int32 (value - whole) * 100000
    //   Fraction    one byte: value * 255, low 8 bits
    //   SmallFloat  int16 whole (-32700 .. 32700; 0x7FF8 for -1 < v < 0),
    //               fraction byte
    //   TinyFloat   signed byte whole (-125 .. 125; 127 for -1 < v < 0),
    //               fraction byte
    //   TinyUFloat  unsigned byte whole (0 .. 255), fraction byte
    void WriteSafeFloat(float v);
    float ReadSafeFloat();
    void WriteFraction(float v);
    float ReadFraction();
    void WriteSmallFloat(float v);
    float ReadSmallFloat();
    void WriteTinyFloat(float v);
    float ReadTinyFloat();
    void WriteTinyUFloat(float v);
    float ReadTinyUFloat();

    // Text lines. A written line is the text up to its first zero byte, then
    // CR LF (no length word, no zero byte); a null text writes an empty line.
    void WriteLine(char const* text);
    void WriteLine(String const& text);
    // One line from the cursor; the empty text at the end or after an error.
    // Bytes below 32 taken as signed (control bytes and 128-255) before the
    // first printable byte are skipped. The line ends at a CR (an LF right
    // after it is consumed too) or at an LF next to a printable byte; an LF
    // between two unprintable bytes stays in the line. A last line without a
    // line break comes back whole.
    String ReadLine();
    // The same into dst, which holds capacity bytes: at most capacity bytes
    // are stored (no zero byte is added) and their count is returned. A line
    // longer than that stops when dst is full and its rest comes back from
    // the next read. Nothing is read for a null dst or a capacity below 1.
    int ReadLine(char* dst, int capacity);
    // A line without skipping: every byte up to the ending CR or LF belongs
    // to it, leading control bytes included.
    String ReadRawLine();
    // A line in which line breaks between an open and its matching close
    // byte (nesting counted) do not end the line; they stay in it.
    String ReadINILine(char open, char close);
    // One statement of C-like source text up to a terminator byte (appended
    // when keep is set) found outside quotes and comments. Leading blanks
    // and line feeds are dropped, comments become one space, two quoted
    // texts written back to back join into one, "@--" ... "--@" is copied
    // raw, and a statement that starts with "#" also ends at a CR.
    String ReadCLine(String terminators, bool keep);

    // Whole-buffer forms (the cursor does not move).
    // A text of the first n bytes (all of them for n <= 0 or n >= length);
    // zero bytes inside stay bytes of the text. Empty for an empty buffer.
    String ToString(int n = 0) const;
    // A zero byte within the first million bytes.
    bool IsBinary() const;
    // The data starts like the marker "->TEXTRESPONSE<-" that begins a
    // server's markup-text answer (over min(length, 16) bytes).
    bool IsZML() const;
    // h = h * 33 + byte (taken as signed) from 5381, modulo 2^64.
    uint64_t Hash() const;
    // Reflected checksums over the bytes taken as signed, with arithmetic
    // shifts and no final inversion (so not the published CRC-32C): 32-bit
    // with 0x82F63B78, 64-bit with 0x82F63B7887B36F28. 0 for no data.
    uint32_t GetCRC() const;
    uint64_t GetLongCRC() const;
    // Writes the data as C source at out's cursor: "char aCharList[n]={"
    // with the bytes as signed decimals separated by ",", then "};" and CR
    // LF (the body of the file export).
    void WriteCCharList(IOBuffer& out) const;
    // Prints "IOBuffer::Dump(name)" and then one line "[index] = value (char)"
    // per byte, the value taken as signed, to the console.
    void Dump(String name) const;
    // --- end compact floats, text lines and checksums ---

    // ---------------------------------------------------------------------
    // Values of engine types (zarn_iobuffer_types.cpp)
    // ---------------------------------------------------------------------
    // Each type is stored as the plain sequence of its fields in the fixed
    // widths above, and read back by the fixed-width rule one field after the
    // other: once a field fails, every later one reads 0.

    // The identifier's 16 bytes in memory order, as four int32.
    void WriteGlobalID(GlobalID const& id);
    // The null identifier (all bytes 0) when the error flag is set after the
    // four reads. Fewer than 16 bytes left (but not none) sets the flag too,
    // so a cut-off identifier never reads as a different valid one.
    GlobalID ReadGlobalID();

    // 16 floats, row by row. Nothing at all is written when the buffer
    // refuses the 64 bytes.
    void WriteMatrix(Matrix const& m);
    // A matrix read at the end (or after an error) is all zero, not the
    // identity.
    Matrix ReadMatrix();

    // int32 word count, then each 32-bit flag word.
    void WriteSuperbits(SuperBits const& bits);
    // The set's old words are released (it is then empty and unlocked); then
    // the stored words are read. A count that is negative or larger than the
    // words the remaining bytes can hold sets the error flag and leaves the
    // set empty, allocating nothing.
    void ReadSuperbits(SuperBits& bits);

    // 57 int32: the generator's indices j and k, then its 55 table words. The
    // seed and resolution are not stored.
    void WriteRandom(ZarnRandom const& r);
    // Overwrites j, k and the table (missing values 0); the seed and
    // resolution stay.
    void ReadRandom(ZarnRandom& r);
    // --- end values of engine types ---

    // ---------------------------------------------------------------------
    // Files and the cloud store (zarn_iobuffer_file.cpp; the platform and the
    // application install their parts, see engine/zarn_files.h)
    // ---------------------------------------------------------------------
    // The text's bytes up to its first zero byte become owned data; an empty
    // text leaves the buffer empty with the error flag set.
    void LoadFromString(String const& text);
    // False, touching nothing, without a cloud store. Otherwise the buffer
    // receives the key's block: true with the error flag clear when a
    // non-empty block arrived; false, empty, with the flag set otherwise.
    bool CloudLoad(String const& key);
    // Writes the valid bytes to the file through a temporary file renamed into
    // place (missing folders are created); for an automatic cloud location,
    // also queues a copy for the cloud store. Nothing for a null name. True
    // when the file was written (callers may ignore it).
    bool CommitFile(char const* name);
    bool CommitFile(String const& name) { return CommitFile(name.IsUnset() ? nullptr : name.c()); }
    // With now false queues the bytes under the key and returns true; with now
    // true writes them at once and returns the store's result. False without a
    // cloud store.
    bool CloudSave(String const& key, bool now);
    // The application exists, its "AutoCloud" setting is on, it is not
    // stopped, and its storage location of the name starts with "sandbox://"
    // or "cloud://" (ignoring case unless that text is case-sensitive) and
    // does not contain ".nocloud" in any letter case.
    static bool IsAutoCloudLocation(char const* name);
    // Appends every key of the cloud store (not cleared first).
    static void EnumCloud(Array<String>& names);
    // Writes WriteCCharList's form of the data into a new buffer and commits
    // it to the file.
    void ExportAsCCharList(String file) const;
    // The data is longer than 21 bytes and begins with "::WadFile_Starts_Here".
    bool IsWAD() const;
    // --- end files and the cloud store ---

    // ---------------------------------------------------------------------
    // Transfer state
    // ---------------------------------------------------------------------
    // The transfer code keeps the global list of buffers with a transfer in
    // flight and its lock; the destructor, Reset and every source take the
    // buffer off that list while it is marked in flight.
    bool IsInFlight() const { return mInFlight.load(std::memory_order_acquire); }

    // ---------------------------------------------------------------------
    // HTTP transfers (zarn_iobuffer_transfer.cpp; the platform carries them
    // out, see EnginePlatformLink in engine/zarn_links.h)
    // ---------------------------------------------------------------------
    // Completion of DownloadA and UploadA: receives the buffer.
    using TransferDone = void (*)(void* buffer);
    // Blocking download into this buffer. "http://" goes in front of a URL that
    // does not begin with "http" (ignoring case unless the String is
    // case-sensitive). progress, when given, goes from 0 to 1.
    void Download(String const& url, float* progress);
    // The download on a worker thread; completion(this) runs on that thread when
    // it has ended (null: the default completion, which finishes the transfer).
    void DownloadA(String const& url, float* progress, TransferDone completion);
    // Called first by a completion: finishes the transfer and tells whether the
    // buffer may be used (false when the application is gone or quitting, or
    // the buffer left the in-flight list meanwhile: destroyed, reset, reloaded).
    bool IsDownloadOK();
    // The same for the untyped pointer a completion receives. The buffer may
    // have been destroyed meanwhile, and calling a member through a pointer to
    // a destroyed object is undefined, so completions whose buffer can go away
    // use this form: it looks the pointer up before treating it as a buffer.
    static bool IsDownloadOK(void* buffer);
    // Blocking multipart upload of the valid bytes; the answer becomes reply's
    // data (this buffer's when reply is null).
    void Upload(String const& url, IOBuffer* reply, float* progress);
    // The upload on a worker thread; the answer goes to reply (required).
    void UploadA(String const& url, IOBuffer* reply, float* progress, TransferDone completion);
    // Puts the buffer on the in-flight list, or takes it off.
    void SetDownloading(bool on);

protected:
    friend struct IOBufferTransfers;
    void LeaveInFlightList();
    // Frees the block when owned; data, capacity and the borrowed flag cleared.
    void ReleaseData();
    // Takes a malloc'd block of n bytes as owned data: length = capacity = n.
    void AdoptBlock(char* block, int n);

    // ---------------------------------------------------------------------
    // Internals of the value readers and writers
    // ---------------------------------------------------------------------
    // Claims w bytes at the cursor for a writer (growing as EnsureDataFit does,
    // without zeroing what the writer is about to fill) and advances the cursor
    // past them. Null when the buffer refuses.
    char* ClaimForWrite(int w)
    {
        if (!(mFlags & kFixedSize) && w <= mAllocated - mCursor)
        {
            // After a Seek past the end the bytes up to the cursor become zeros, never
            // whatever the allocation held before.
            if (mCursor > mLength) std::memset(mData + mLength, 0, mCursor - mLength);
            char* p = mData + mCursor;
            mCursor += w;
            if (mCursor > mLength)
            {
                mLength = mCursor;
                if (mLength > mCapacity) mCapacity = mLength;
            }
            return p;
        }
        return ClaimSlow(w);
    }
    char* ClaimSlow(int w);
    // Grows the block so that at least need bytes fit, keeping the valid bytes.
    // A borrowed block is left behind for owned memory.
    void Reallocate(int need);

    template <class T>
    void WriteValue(T v)
    {
        if (char* p = ClaimForWrite(sizeof(T))) std::memcpy(p, &v, sizeof(T));
    }

    template <class T>
    T ReadValue()
    {
        if (mError || mCursor >= mLength) return T{};
        if (static_cast<int>(sizeof(T)) > mLength - mCursor)
        {
            mError = true;
            return T{};
        }
        T v;
        std::memcpy(&v, mData + mCursor, sizeof(T));
        mCursor += sizeof(T);
        return v;
    }

    // ---------------------------------------------------------------------
    // The record
    // ---------------------------------------------------------------------
    // Invariants: 0 <= cursor <= length <= capacity <= allocated; data is null
    // exactly when allocated is 0. The allocated size may run ahead of the
    // reported capacity so that a buffer written value by value grows
    // geometrically; a borrowed block's allocated size is its capacity.
    char* mData = nullptr;
    int mLength = 0;
    int mCapacity = 0;
    int mAllocated = 0;
    int mCursor = 0;
    unsigned char mFlags = 0;  // kBorrowed and kFixedSize; in flight is mInFlight
    bool mError = false;
    std::atomic<bool> mInFlight{false};
};

// A byte stack over an IOBuffer: the cursor is the top of the stack.
class QuickStack : public IOBuffer
{
public:
    // Writes n raw bytes at the cursor (as WriteRaw).
    void Push(void const* p, int n) { WriteRaw(p, n); }
    // When at least n bytes lie below the cursor, moves the cursor back by n and
    // copies those bytes into p; otherwise zeroes p's n bytes, sets the error
    // flag and leaves the cursor. A negative n touches nothing and sets the flag.
    void Pop(void* p, int n);
};

// The program's shared byte stack, alive from static initialisation to exit.
extern QuickStack gStack;
