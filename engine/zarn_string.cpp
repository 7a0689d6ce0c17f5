// String storage, sharing, operators, comparison, hashing and the ring of
// discardable scratch Strings.
#include "engine/zarn_string.h"

#include <cstring>
#include <stdexcept>

#include "engine/internal/string_state.h"

namespace
{
// The byte that operator[] hands out for positions outside the text.
char aZero = 0;

// A byte of 128 or more counts as negative, so it sorts below even the ending zero byte: "a"
// followed by byte 200 compares less than plain "a".
inline int SignOf(char mine, char theirs)
{
    signed char a = static_cast<signed char>(mine);
    signed char b = static_cast<signed char>(theirs);
    return a > b ? 1 : (a < b ? -1 : 0);
}

// A negative n runs to the zero byte. For "a" the one step is 5381 * 33 = 177573, then exclusive
// or with 97 gives 177604. Bytes are sign-extended first, so one of 128 or more also flips the
// upper hash bits.
template <bool kFold>
uint64_t HashBytes(char const* text, int n)
{
    uint64_t hash = 5381;
    for (int i = 0; (n < 0 || i < n) && text[i] != 0; ++i)
    {
        char b = kFold ? FoldAZ(text[i]) : text[i];
        hash =
            (hash * 33) ^ static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(b)));
    }
    return hash;
}

// Null ranks below every text, the empty one included, and equals only another null.
template <bool kFold>
int CompareWhole(char const* mine, char const* theirs)
{
    if (!mine) return theirs ? -1 : 0;
    if (!theirs) return 1;
    int i = 0;
    // Testing only our end is enough: if theirs is shorter, its zero byte differs from our byte
    // and stops the loop.
    while (mine[i] != 0)
    {
        bool same = kFold ? FoldAZ(mine[i]) == FoldAZ(theirs[i]) : mine[i] == theirs[i];
        if (!same) break;
        ++i;
    }
    return SignOf(mine[i], theirs[i]);
}

template <bool kFold>
int ComparePrefix(char const* mine, char const* theirs, int n)
{
    if (n <= 0) return 0;
    if (!mine) return theirs ? -1 : 0;
    if (!theirs) return 1;
    for (int i = 0; i < n; ++i)
    {
        bool same = kFold ? FoldAZ(mine[i]) == FoldAZ(theirs[i]) : mine[i] == theirs[i];
        // Stopping at a zero byte that both texts share keeps a large n from reading past the
        // ends.
        if (!same || mine[i] == 0) return SignOf(mine[i], theirs[i]);
    }
    return 0;
}
}  // namespace

String gDiscardableString[10];
int gDiscardableStringPtr = 0;

// The index moves before the slot is handed out, so the first call gives slot 1 and the tenth slot
// 0. The slot still holds its earlier text until the caller overwrites it.
String& GetDiscardableString()
{
    gDiscardableStringPtr = (gDiscardableStringPtr + 1) % 10;
    return gDiscardableString[gDiscardableStringPtr];
}

// --- Construction, assignment and release ---

int String::FitLength(int64_t length)
{
    // Stopping one below INT32_MAX keeps length + 1, the buffer size with its zero byte, within
    // int.
    if (length < 0 || length > INT32_MAX - 1) throw std::length_error("String too long");
    return static_cast<int>(length);
}

String::String(char const* text)
{
    // Null leaves the String unset, while "" goes on to get a one-byte buffer and counts as set.
    if (!text) return;
    int len = FitLength(static_cast<int64_t>(std::strlen(text)));
    std::memcpy(NewBuffer(len), text, len);
}

// Only the buffer, its count and the length are taken over; the token cursor, the flags and the
// XML position start at their defaults.
String::String(String const& other)
{
    if (!other.mData) return;
    mData = other.mData;
    mShares = other.mShares;
    mLength = other.mLength;
    ++*mShares;
}

String::~String()
{
    String::Free();
    mUTF8Block = nullptr;
}

String& String::operator=(char const* text)
{
    if (!text)
    {
        Free();
        return *this;
    }
    // Measure and copy before letting go: the text may lie in our own buffer.
    int len = FitLength(static_cast<int64_t>(std::strlen(text)));
    char* buffer = new char[len + 1];
    std::memcpy(buffer, text, len);
    buffer[len] = 0;
    int32_t* shares = new int32_t(1);
    Free();
    mData = buffer;
    mShares = shares;
    mLength = len;
    return *this;
}

String& String::operator=(String const& other)
{
    if (&other == this) return *this;
    if (other.mData) ++*other.mShares;  // before Free, in case we share it
    char* data = other.mData;
    int32_t* shares = other.mShares;
    int32_t length = other.mLength;
    Free();
    mData = data;
    mShares = shares;
    mLength = data ? length : 0;
    return *this;
}

void String::Free()
{
    if (mData)
    {
        // The text and its count are separate allocations, so the last holder deletes both; an
        // earlier one only lowers the count.
        if (--*mShares == 0)
        {
            delete[] mData;
            delete mShares;
        }
    }
    mData = nullptr;
    mCursor = nullptr;
    mShares = nullptr;
    mLength = 0;
}

// The bytes before the last are uninitialized. The old text may be gone on return, so code that
// still has to read it, such as AppendBytes, allocates its own buffer and calls Free after
// copying.
char* String::NewBuffer(int length)
{
    length = FitLength(length);
    char* buffer = new char[length + 1];
    buffer[length] = 0;
    int32_t* shares = new int32_t(1);
    Free();
    mData = buffer;
    mShares = shares;
    mLength = length;
    return buffer;
}

void String::AppendBytes(char const* bytes, int count)
{
    // The token cursor keeps its offset; an unset String starts one at 0.
    int cursorOffset = 0;
    // The buffer is about to move, so the cursor is kept as an offset; -1 marks a set text without
    // a cursor, which then stays null.
    if (mData) cursorOffset = mCursor ? static_cast<int>(mCursor - mData) : -1;

    int oldLength = mLength;
    // Adding in 64 bits lets FitLength see the true sum instead of an overflowed int.
    int length = FitLength(int64_t(oldLength) + count);
    char* buffer = new char[length + 1];
    if (oldLength > 0) std::memcpy(buffer, mData, oldLength);
    std::memcpy(buffer + oldLength, bytes, count);
    buffer[length] = 0;
    int32_t* shares = new int32_t(1);

    Free();
    mData = buffer;
    mShares = shares;
    mLength = length;
    if (cursorOffset >= 0) mCursor = mData + cursorOffset;
}

// A count of 0 leaves the empty text, set rather than unset. The count is not checked here, so
// callers must pass one that is not negative and that FitLength would accept.
void String::SetBytes(char const* bytes, int count)
{
    char* buffer = new char[count + 1];
    if (count > 0) std::memcpy(buffer, bytes, count);
    buffer[count] = 0;
    int32_t* shares = new int32_t(1);
    Free();
    mData = buffer;
    mShares = shares;
    mLength = count;
}

void String::MakeUnique()
{
    if (!mData || *mShares <= 1) return;
    char* buffer = new char[mLength + 1];
    std::memcpy(buffer, mData, mLength + 1);
    if (mCursor) mCursor = buffer + (mCursor - mData);
    // The count was above 1, so another holder remains and the old buffer must not be deleted.
    --*mShares;
    mData = buffer;
    mShares = new int32_t(1);
}

// --- Access ---

char* String::c()
{
    // This makes an unset String set: afterwards IsUnset is false and it no longer equals a null
    // text.
    if (!mData) NewBuffer(0);
    return mData;
}

char const* String::c() const
{
    return mData ? mData : "";
}

char& String::operator[](int i)
{
    // Only bytes before the first zero byte are handed out.
    if (!mData || i < 0 || i >= mLength) return aZero;
    // The length may count zero bytes, for example after operator+(char) with 0, so it cannot
    // bound the readable text alone. The scan makes each access cost up to i + 1 bytes.
    if (std::memchr(mData, 0, static_cast<size_t>(i) + 1)) return aZero;
    return mData[i];
}

// --- Concatenation ---

int String::DecimalText(int value, char* out)
{
    // The longest result, "-2147483648", takes 11 characters plus the zero byte, which is why
    // callers supply 12 bytes.
    char digits[12];
    int count = 0;
    // Work with the negative magnitude so that the most negative int is safe.
    int rest = value < 0 ? value : -value;
    do
    {
        // The remainder of a negative number is zero or negative, hence the subtraction. For -305
        // this stores '5', '0', '3', and the copy below reverses them after the minus sign. The do
        // loop makes 0 yield one digit.
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    int length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = digits[--count];
    out[length] = 0;
    return length;
}

String String::operator+(char const* text) const
{
    String result;
    int add = text ? FitLength(static_cast<int64_t>(std::strlen(text))) : 0;
    // The result gets a buffer even when both sides are empty or unset, so it is always set.
    char* buffer = result.NewBuffer(FitLength(int64_t(mLength) + add));
    if (mLength > 0) std::memcpy(buffer, mData, mLength);
    if (add > 0) std::memcpy(buffer + mLength, text, add);
    return result;
}

String String::operator+(String const& other) const
{
    String result;
    char* buffer = result.NewBuffer(FitLength(int64_t(mLength) + other.mLength));
    if (mLength > 0) std::memcpy(buffer, mData, mLength);
    if (other.mLength > 0) std::memcpy(buffer + mLength, other.mData, other.mLength);
    return result;
}

String String::operator+(char c) const
{
    String result;
    char* buffer = result.NewBuffer(FitLength(int64_t(mLength) + 1));
    if (mLength > 0) std::memcpy(buffer, mData, mLength);
    buffer[mLength] = c;
    return result;
}

String String::operator+(int value) const
{
    char digits[12];
    DecimalText(value, digits);
    return *this + static_cast<char const*>(digits);
}

// --- Appending in place ---

String& String::operator+=(char const* text)
{
    // Nothing to append means no rebuild: an unset String stays unset and a shared buffer stays
    // shared.
    if (!text || !*text) return *this;
    AppendBytes(text, FitLength(static_cast<int64_t>(std::strlen(text))));
    return *this;
}

String& String::operator+=(String const& other)
{
    if (!other.mData || other.mLength <= 0) return *this;
    // AppendBytes reads the bytes before releasing, so s += s is sound.
    AppendBytes(other.mData, other.mLength);
    return *this;
}

String& String::operator+=(char c)
{
    // Unlike operator+(char), a zero byte is dropped here, so the length does not grow.
    if (c == 0) return *this;
    AppendBytes(&c, 1);
    return *this;
}

// Without this overload an unsigned char would promote to int and append digits: 65 would add "65"
// instead of "A".
String& String::operator+=(unsigned char c)
{
    return *this += static_cast<char>(c);
}

String& String::operator+=(int value)
{
    char digits[12];
    int length = DecimalText(value, digits);
    AppendBytes(digits, length);
    return *this;
}

// --- Comparison ---

int String::CompareS(char const* text) const
{
    return CompareWhole<false>(mData, text);
}

int String::CompareI(char const* text) const
{
    return CompareWhole<true>(mData, text);
}

int String::CompareS(char const* text, int n) const
{
    return ComparePrefix<false>(mData, text, n);
}

int String::CompareI(char const* text, int n) const
{
    // Only -1 has this meaning; other negative values compare as equal in ComparePrefix, and so
    // does a null text given with -1.
    if (n == -1) n = text ? static_cast<int>(std::strlen(text)) : 0;
    return ComparePrefix<true>(mData, text, n);
}

bool String::operator==(char const* text) const
{
    return (mCaseSensitive ? CompareS(text) : CompareI(text)) == 0;
}

bool String::operator==(String const& other) const
{
    // Only this String's case flag decides; the flag of other is not read. Two unset Strings are
    // equal, but an unset one differs from a set empty one.
    return *this == static_cast<char const*>(other.mData);
}

bool String::CompareFilename(String other, int n) const
{
    // Taking the longer length makes this a whole-text test: "ab" against "abc" fails at position
    // 2, where our text has ended.
    if (n < 0) n = mLength > other.mLength ? mLength : other.mLength;
    if (n <= 0) return true;
    if (!other.mData) return false;
    if (!mData) return false;  // our text has ended at position 0
    for (int i = 0; i < n; ++i)
    {
        char theirs = other.mData[i];
        char mine = mData[i];
        // The zero byte also bounds the reads when n exceeds either length.
        if (theirs == 0 || mine == 0) return false;
        if (theirs != '/' && theirs != '\\' && theirs != mine) return false;
    }
    return true;
}

// --- Hashing ---

uint64_t String::GetHash() const
{
    // A set empty text hashes to the starting value 5381, which keeps it apart from the 0 of an
    // unset String.
    return mData ? HashBytes<false>(mData, -1) : 0;
}

uint64_t String::GetHashI() const
{
    // The fold is the one CompareI uses, so set texts that it finds equal also hash equally.
    return mData ? HashBytes<true>(mData, -1) : 0;
}

uint64_t String::GetHash(char const* text)
{
    return text ? HashBytes<false>(text, -1) : 0;
}

uint64_t String::GetHashI(char const* text)
{
    return text ? HashBytes<true>(text, -1) : 0;
}

uint64_t String::GetHash(char const* text, int n)
{
    // With n = 0 no byte is read and the result is 5381, not the 0 that null gives.
    return text ? HashBytes<false>(text, n) : 0;
}

uint64_t String::GetHashI(char const* text, int n)
{
    return text ? HashBytes<true>(text, n) : 0;
}
