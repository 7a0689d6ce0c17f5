/*
 * Keeps a growable byte block with one cursor that reading and writing share. Writers get their
 * space from ClaimForWrite, which falls back to ClaimSlow and Reallocate when the allocation is
 * too small. Framed readers take the length word with ReadInt and compare it with the bytes left
 * before they touch the contents. Functions that swap in another block follow one order: secure
 * the new bytes, leave the in-flight list, release the old block, adopt the new one.
 */
#include "engine/zarn_iobuffer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/internal/iobuffer_transfers.h"
#include "engine/zarn_string_std.h"

QuickStack gStack;

namespace
{
// Blocks are malloc'd so that blocks handed in with SetMemoryPointerSource
// (own = true) and blocks grown here are released the same way.
char* AllocateBlock(size_t n)
{
    char* p = static_cast<char*>(std::malloc(n));
    // Callers pass n > 0, so null means failure here and not an empty block.
    if (!p) throw std::bad_alloc();
    return p;
}

// Bytes from pos to the end of the valid data, 0 when pos lies outside it.
int BytesFrom(int pos, int length)
{
    // Never negative, because IsPeekString converts the result to size_t, where a negative number
    // would become huge.
    return (pos < 0 || pos > length) ? 0 : length - pos;
}
}  // namespace

// -------------------------------------------------------------------------
// Record and lifetime
// -------------------------------------------------------------------------

IOBuffer::~IOBuffer()
{
    LeaveInFlightList();
    ReleaseData();
}

unsigned char IOBuffer::GetFlags() const
{
    // The in-flight state lives in its own atomic, so its bit is merged in here and is not kept in
    // mFlags.
    return static_cast<unsigned char>(mFlags | (IsInFlight() ? kInFlight : 0));
}

void IOBuffer::SetFixedSize(bool on)
{
    if (on)
        mFlags |= kFixedSize;
    else
        mFlags &= ~kFixedSize;
}

void IOBuffer::SetLength(int n)
{
    mLength = std::clamp(n, 0, mCapacity);
    // This also pulls back a cursor that Seek had placed past the end.
    mCursor = std::min(mCursor, mLength);
}

void IOBuffer::ReleaseData()
{
    // The borrowed flag decides who frees the block, so it must be read before it is cleared
    // below. The error and fixed-size flags are left alone.
    if (mData && !(mFlags & kBorrowed)) std::free(mData);
    mData = nullptr;
    mLength = 0;
    mCapacity = 0;
    mAllocated = 0;
    mCursor = 0;
    mFlags &= ~kBorrowed;
}

void IOBuffer::AdoptBlock(char* block, int n)
{
    // The old pointer is overwritten, so the caller must have released or taken over the previous
    // block. A null block gives zero sizes whatever n says, which SetMemorySource relies on for
    // empty input.
    mData = block;
    mLength = mCapacity = mAllocated = block ? n : 0;
    mCursor = 0;
}

// -------------------------------------------------------------------------
// Sources, reset, growth and copies
// -------------------------------------------------------------------------

void IOBuffer::SetMemorySource(void* p, int n)
{
    // Copy first: p may point into this buffer's own block.
    char* block = nullptr;
    if (p && n > 0)
    {
        block = AllocateBlock(n);
        std::memcpy(block, p, n);
    }
    // Nothing in the buffer has changed up to here, so a failed allocation leaves it as it was.
    LeaveInFlightList();
    ReleaseData();
    AdoptBlock(block, n);
    mError = false;
}

void IOBuffer::SetMemoryPointerSource(void* p, int n, bool own)
{
    if (!p || n <= 0)
    {
        Reset(true);
        return;
    }
    LeaveInFlightList();
    // Handing the buffer its own block again must not free it. In that case ReleaseData is
    // skipped, so the borrowed flag is cleared separately and then set according to own.
    if (p != mData) ReleaseData();
    mFlags &= ~kBorrowed;
    AdoptBlock(static_cast<char*>(p), n);
    if (!own) mFlags |= kBorrowed;
    mError = false;
}

void IOBuffer::Reset(bool release)
{
    LeaveInFlightList();
    // Without release the block, its capacity and its borrowed flag stay, so later writes go into
    // the same memory.
    if (release) ReleaseData();
    mLength = 0;
    mCursor = 0;
    mError = false;
    mFlags &= ~kFixedSize;
}

bool IOBuffer::EnsureDataFit(int n)
{
    if (mFlags & kFixedSize) return false;
    // The cursor does not move here; a caller fills the bytes itself. With length 10 and cursor 3,
    // n = 7 already fits.
    if (n <= mLength - mCursor) return true;
    // Comparing by subtraction avoids overflow in mCursor + n.
    if (n > INT_MAX - mCursor) return false;
    int need = mCursor + n;
    if (need > mAllocated) Reallocate(need);
    // Zeroing starts at the old length, not at the cursor, so a gap left by Seek is covered too.
    // Length 10, cursor 14 and n = 4 give need = 18 and clear bytes 10 to 17.
    std::memset(mData + mLength, 0, need - mLength);
    mLength = need;
    if (need > mCapacity) mCapacity = need;
    return true;
}

void IOBuffer::Reallocate(int need)
{
    // Geometric growth keeps a buffer written value by value linear in time; the
    // reported capacity still follows the exact rule (it becomes need).
    long long grown = std::max<long long>({need, 2LL * mAllocated, 64});
    // With 64 bytes allocated, need = 100 gives 128 and need = 300 gives 300. The doubling is done
    // in long long because it could overflow an int.
    int size = static_cast<int>(std::min<long long>(grown, INT_MAX));
    if (mData && !(mFlags & kBorrowed))
    {
        char* p = static_cast<char*>(std::realloc(mData, size));
        if (!p) throw std::bad_alloc();
        mData = p;
    }
    else
    {
        // A borrowed block cannot go through realloc, as its owner still holds it. Its valid bytes
        // are copied and the flag is cleared, so the new block will be freed here.
        char* p = AllocateBlock(size);
        if (mLength > 0) std::memcpy(p, mData, mLength);
        mData = p;
        mFlags &= ~kBorrowed;
    }
    // Only the allocation grows; callers raise mLength and mCapacity themselves. The bytes behind
    // mLength are uninitialised until a caller fills or zeroes them.
    mAllocated = size;
}

char* IOBuffer::ClaimSlow(int w)
{
    // ClaimForWrite also comes here for a fixed-size buffer, so the flag is tested again.
    if ((mFlags & kFixedSize) || w > INT_MAX - mCursor) return nullptr;
    Reallocate(mCursor + w);
    // The allocation now holds mCursor + w bytes, so this call takes the direct path and cannot
    // come back here.
    return ClaimForWrite(w);
}

void IOBuffer::Copy(IOBuffer* other)
{
    if (!other || other == this) return;
    int n = other->mLength;
    // The test uses the other's capacity, not its length: with capacity 50 here, a source of
    // length 10 and capacity 100 still leads to a new 10-byte block. The in-place path writes into
    // a borrowed block as well.
    if (mCapacity >= other->mCapacity)
    {
        // Two buffers can borrow overlapping memory, which memmove handles and memcpy does not.
        if (n > 0) std::memmove(mData, other->mData, n);
        mLength = n;
        mCursor = std::min(mCursor, mLength);
        return;
    }
    // Copied before the release below, since the other buffer may be borrowing this one's block.
    char* block = n > 0 ? AllocateBlock(n) : nullptr;
    if (n > 0) std::memcpy(block, other->mData, n);
    LeaveInFlightList();
    ReleaseData();
    AdoptBlock(block, n);
    // AdoptBlock has set the cursor to 0, and the other's cursor may stand past its own length.
    mCursor = std::min(other->mCursor, mLength);
}

void IOBuffer::Copy(IOBuffer* other, int start, int n)
{
    int from = 0;
    int count = 0;
    if (other && n > 0)
    {
        // Keep to the other's valid bytes: the part of the range outside them is
        // dropped.
        long long lo = std::max<long long>(start, 0);
        // The sum is formed in long long, since start + n can pass the int range. Start -2 and n =
        // 5 on ten bytes give lo = 0 and hi = 3, so bytes 0 to 2 are copied.
        long long hi = std::min<long long>(static_cast<long long>(start) + n, other->mLength);
        if (hi > lo)
        {
            from = static_cast<int>(lo);
            count = static_cast<int>(hi - lo);
        }
    }
    // The other may be this buffer, which then cuts itself down to the range; that works because
    // the bytes are copied before the release.
    char* block = count > 0 ? AllocateBlock(count) : nullptr;
    if (count > 0) std::memcpy(block, other->mData + from, count);
    LeaveInFlightList();
    ReleaseData();
    AdoptBlock(block, count);
}

void IOBuffer::Copy(char* p, int n)
{
    // A null p counts as zero bytes, which always fits the existing capacity, so the allocating
    // path below has n > 0.
    if (!p || n < 0) n = 0;
    if (mCapacity >= n)
    {
        // p may point into this buffer's own block, so the ranges can overlap.
        if (n > 0) std::memmove(mData, p, n);
        mLength = n;
        mCursor = std::min(mCursor, mLength);
        return;
    }
    char* block = AllocateBlock(n);
    std::memcpy(block, p, n);
    LeaveInFlightList();
    ReleaseData();
    AdoptBlock(block, n);
}

void IOBuffer::Append(IOBuffer* other)
{
    if (!other || (mFlags & kFixedSize)) return;
    // Read before the buffer grows. Appending ten bytes to themselves copies 0 to 9 onto 10 to 19,
    // so the ranges do not overlap.
    int n = other->mLength;
    if (n <= 0 || n > INT_MAX - mLength) return;
    int need = mLength + n;
    if (need > mAllocated) Reallocate(need);
    // The source is read after any reallocation, so appending a buffer to
    // itself copies its own (moved) bytes.
    std::memcpy(mData + mLength, other->mData, n);
    mLength = need;
    if (need > mCapacity) mCapacity = need;
}

// -------------------------------------------------------------------------
// Cursor
// -------------------------------------------------------------------------

void IOBuffer::Seek(int pos)
{
    // Past the end is allowed: the next write lengthens the data up to the cursor (the gap
    // reads as zeros) and reads there fail. Only a negative position is refused, as 0: every
    // read and write would otherwise index before the data.
    mCursor = std::max(pos, 0);
}

void IOBuffer::Rewind(int n)
{
    // A cursor past the end may stay there, so with length 10 a cursor at 14 rewinds by 1 to 13. A
    // negative n moves forward, but no further than this limit.
    long long const top = std::max(mCursor, mLength);
    mCursor = static_cast<int>(std::clamp<long long>(static_cast<long long>(mCursor) - n, 0, top));
}

void IOBuffer::FastForward(int n)
{
    // Unlike Rewind, this limits the cursor to the length: from 14 with length 10, even n = 0
    // brings it back to 10.
    mCursor =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(mCursor) + n, 0, mLength));
}

// -------------------------------------------------------------------------
// Framed values
// -------------------------------------------------------------------------

void IOBuffer::WriteString(String const& text)
{
    WriteString(text.c());
}

void IOBuffer::WriteString(char const* text)
{
    if (!text) text = "";
    size_t len = std::strlen(text);
    // Keeps the whole frame, 4 + len + 1 bytes, within an int.
    if (len >= static_cast<size_t>(INT_MAX - 4)) return;
    int n = static_cast<int>(len) + 1;
    // One claim covers the whole frame, so a refusal never leaves a length word without its text.
    // "abc" stores n = 4 and takes 8 bytes. The text must lie outside this buffer's block, because
    // the claim may move it.
    char* p = ClaimForWrite(4 + n);
    if (!p) return;
    std::memcpy(p, &n, 4);
    std::memcpy(p + 4, text, len);
    p[4 + len] = 0;
}

String IOBuffer::ReadString()
{
    int n = ReadInt();
    if (n < 0 || n > mLength - mCursor) return String("");
    // A failed ReadInt returns 0, which passes the range check above, so the error flag and the
    // end are tested separately.
    if (mError || IsAtEnd()) return String("");
    char const* p = mData + mCursor;
    mCursor += n;
    // String(p) reads up to a zero byte, so one must first be found inside the frame. The cursor
    // has already passed all n bytes, even if the text ends earlier.
    if (std::memchr(p, 0, n)) return String(p);
    // A frame without its zero byte: take all n bytes.
    std::string text(p, n);
    return FromStdString(text);
}

void IOBuffer::WriteBytes(void const* p, int n)
{
    if (!p || n < 0) n = 0;
    if (n > INT_MAX - 4) return;
    char* dst = ClaimForWrite(4 + n);
    if (!dst) return;
    std::memcpy(dst, &n, 4);
    if (n > 0) std::memcpy(dst + 4, p, n);
}

int IOBuffer::ReadBytes(void* dst)
{
    return ReadBytes(dst, INT_MAX);
}

int IOBuffer::ReadBytes(void* dst, int room)
{
    int n = ReadInt();
    // At the exact end ReadInt gives 0, which passes as an empty block without an error. With the
    // cursor past the end the bytes left are negative, so even 0 is refused.
    if (n < 0 || n > mLength - mCursor || n > room)
    {
        mError = true;
        return 0;
    }
    if (n > 0)
    {
        std::memcpy(dst, mData + mCursor, n);
        mCursor += n;
    }
    return n;
}

int IOBuffer::PeekReadBytes()
{
    if (mError || IsAtEnd()) return 0;
    if (mLength - mCursor < 4)
    {
        mError = true;
        return 0;
    }
    int n;
    // The word is returned as stored: it may be negative or larger than the bytes left, so check
    // it before sizing memory by it.
    std::memcpy(&n, mData + mCursor, 4);
    return n;
}

void IOBuffer::WriteRaw(void const* p, int n)
{
    if (!p || n <= 0) return;
    if (char* dst = ClaimForWrite(n)) std::memcpy(dst, p, n);
}

void IOBuffer::ReadRaw(void* dst, int n)
{
    // Tested before the memset below, where a negative count would turn into a huge size.
    if (n < 0)
    {
        mError = true;
        return;
    }
    if (n > mLength - mCursor)
    {
        std::memset(dst, 0, n);
        mError = true;
        return;
    }
    if (n > 0)
    {
        std::memcpy(dst, mData + mCursor, n);
        mCursor += n;
    }
}

void IOBuffer::WriteBuffer(IOBuffer const& other)
{
    int n = other.mLength;
    if (n > INT_MAX - 4) return;
    if (&other == this)
    {
        // The length word may land on bytes being copied: copy them first.
        std::string bytes(mData ? mData : "", n);
        if (char* p = ClaimForWrite(4 + n))
        {
            std::memcpy(p, &n, 4);
            if (n > 0) std::memcpy(p + 4, bytes.data(), n);
        }
        return;
    }
    if (char* p = ClaimForWrite(4 + n))
    {
        std::memcpy(p, &n, 4);
        if (n > 0) std::memcpy(p + 4, other.mData, n);
    }
}

void IOBuffer::ReadBuffer(IOBuffer& dst)
{
    if (&dst == this)
    {
        mError = true;
        return;
    }
    // dst is emptied before the length is known, so a failed read does not keep its old contents.
    dst.Reset(true);
    int n = ReadInt();
    if (n < 0 || n > mLength - mCursor)
    {
        mError = true;
        return;
    }
    // After the reset dst's cursor is 0, so its length becomes exactly n.
    if (!dst.EnsureDataFit(n)) return;
    if (n > 0)
    {
        std::memcpy(dst.mData, mData + mCursor, n);
        mCursor += n;
    }
    dst.mCursor = 0;
}

// -------------------------------------------------------------------------
// Peeks
// -------------------------------------------------------------------------

char IOBuffer::PeekChar(int offset)
{
    if (mError || IsAtEnd()) return 0;
    // Added in long long, since a large offset could overflow an int.
    long long pos = static_cast<long long>(mCursor) + offset;
    if (pos >= mLength)
    {
        mError = true;
        return 0;
    }
    if (pos < 0) return 0;
    return mData[pos];
}

bool IOBuffer::IsPeekString(int offset, char const* text)
{
    if (mError || IsAtEnd()) return false;
    if (!text || !*text) return true;
    long long pos = static_cast<long long>(mCursor) + offset;
    if (pos >= mLength)
    {
        mError = true;
        return false;
    }
    if (pos < 0) return false;
    size_t len = std::strlen(text);
    // A text that runs past the data is only a mismatch and leaves the error flag alone; the test
    // also keeps memcmp inside the valid bytes.
    if (len > static_cast<size_t>(BytesFrom(static_cast<int>(pos), mLength))) return false;
    return std::memcmp(mData + pos, text, len) == 0;
}

// -------------------------------------------------------------------------
// Transfer state
// -------------------------------------------------------------------------

void IOBuffer::LeaveInFlightList()
{
    if (!IsInFlight()) return;
    // The flag is cleared only after the list is left. The release store pairs with the acquire
    // load in IsInFlight, so a thread that sees false from it also sees the finished removal.
    LeaveTransferList(this);
    mInFlight.store(false, std::memory_order_release);
}

// -------------------------------------------------------------------------
// QuickStack
// -------------------------------------------------------------------------

void QuickStack::Pop(void* p, int n)
{
    if (n < 0)
    {
        mError = true;
        return;
    }
    // After a Seek past the end, not all bytes below the cursor are valid, so that case fails as
    // well.
    if (n > mCursor || mCursor > mLength)
    {
        std::memset(p, 0, n);
        mError = true;
        return;
    }
    // The length stays as it is, and the next Push overwrites the popped bytes. Values must come
    // off in reverse order with the sizes they were pushed with: after pushing 4 and then 8 bytes,
    // pop 8 and then 4.
    mCursor -= n;
    if (n > 0) std::memcpy(p, mData + mCursor, n);
}
