// The engine's own text formatter: the format language of String::Format, the integer and
// double renderings driven by a packed format word, and the ready-made renderings (number texts,
// English ordinals, dates and clock times).
//
// Nothing here reads the process locale: digits are produced by hand (and by std::to_chars for
// the integer part of huge doubles), so a comma-decimal locale set by a toolkit at start-up
// cannot change one printed number.
//
// The formatter is bounded by construction: the format is read one byte at a time and never
// past its terminator, and arguments come from a counted FormatArgList, so a specifier with no
// argument left renders as if it had received 0 (or a null text) instead of reading past the
// caller's arguments.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/zarn_string.h"
#include "engine/zarn_translate.h"

namespace
{
// The format word packs everything a rendering needs into 32 bits: flags in bits 0 to 9, the
// number base in bits 9 to 14, the width in bits 15 to 22 and the precision in bits 23 to 30.
// Moving one field means rechecking its neighbours.
constexpr uint32_t kZeroFill = 0x1;
constexpr uint32_t kSigned = 0x2;
constexpr uint32_t kPlus = 0x4;
constexpr uint32_t kStringFormatBlank = 0x8;
constexpr uint32_t kLeft = 0x10;
constexpr uint32_t kAlternate = 0x20;
constexpr uint32_t kLower = 0x40;
constexpr uint32_t kPrecision = 0x80;
constexpr uint32_t kGroup = 0x100;
// Shares bit 9 with the lowest bit of the base field. Double reads it as a flag and ignores the
// base, while integer renderings must clear or overwrite it first: a base field of 10 with this
// bit left set would read as 11.
constexpr uint32_t kKeepDecimals = 0x200;
constexpr int kBaseShift = 9;
constexpr uint32_t kBaseMask = 0x3Fu << kBaseShift;
constexpr int kWidthShift = 15;
constexpr int kPrecisionShift = 23;

// 36 digits each, which is why BaseOf accepts no base above 36.
char const kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
char const kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Decimals the double rendering computes exactly; larger precisions are padded with zeros
// (10^(17 + 1) still fits an unsigned 64-bit integer).
constexpr int kMaxComputedDecimals = 17;

// Indexed by decimals and by decimals + 1, so the table has to reach kMaxComputedDecimals + 1 =
// 18.
constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull};

int WidthOf(uint32_t word)
{
    return static_cast<int>((word >> kWidthShift) & 0xFF);
}

int PrecisionOf(uint32_t word)
{
    return static_cast<int>((word >> kPrecisionShift) & 0xFF);
}

int BaseOf(uint32_t word)
{
    // The six-bit field can hold 0 to 63. Values outside 2 to 36 fall back to 10, so a word of 0
    // means decimal, which SuperscriptNumber relies on.
    int base = static_cast<int>((word & kBaseMask) >> kBaseShift);
    return (base >= 2 && base <= 36) ? base : 10;
}

uint32_t WithBase(uint32_t word, int base)
{
    // The base is shifted in unmasked, so it must fit in six bits or it would spill into the
    // width. Clearing the old field also clears kKeepDecimals.
    return (word & ~kBaseMask) | (static_cast<uint32_t>(base) << kBaseShift);
}

// A byte buffer that lives on the stack for ordinary texts and moves to the heap for long ones.
class Sink
{
public:
    Sink() = default;
    // mData may point into this object's own mInline, so a member-wise copy would write into the
    // buffer of another Sink.
    Sink(Sink const&) = delete;
    Sink& operator=(Sink const&) = delete;

    char const* Data() const { return mData; }
    int Size() const { return mSize; }

    void Put(char c)
    {
        if (mSize == mCapacity) Grow(1);
        mData[mSize++] = c;
    }

    void Put(char const* bytes, int count)
    {
        // A zero or negative count writes nothing. The bytes must not come from this Sink itself,
        // because Grow may release the block they lie in.
        if (count <= 0) return;
        if (mCapacity - mSize < count) Grow(count);
        std::memcpy(mData + mSize, bytes, static_cast<size_t>(count));
        mSize += count;
    }

    void Fill(char c, int count)
    {
        // Callers pass a width minus a length without checking its sign; a text wider than its
        // field gives a negative count and simply gets no padding.
        if (count <= 0) return;
        if (mCapacity - mSize < count) Grow(count);
        std::memset(mData + mSize, c, static_cast<size_t>(count));
        mSize += count;
    }

private:
    void Grow(int extra)
    {
        // Doubling keeps repeated small appends cheap, and mSize + extra covers a single append
        // larger than that: from 256 bytes with 200 used, adding 1000 gives max(512, 1200) = 1200.
        int capacity = std::max(mCapacity * 2, mSize + extra);
        std::unique_ptr<char[]> bigger(new char[static_cast<size_t>(capacity)]);
        // The copy must come before mHeap is replaced, since mData may point into the old heap
        // block, which the move assignment frees.
        std::memcpy(bigger.get(), mData, static_cast<size_t>(mSize));
        mHeap = std::move(bigger);
        mData = mHeap.get();
        mCapacity = capacity;
    }

    // Left uninitialised on purpose of use: just the first mSize bytes hold text, and there is no
    // terminator, so readers need Data together with Size.
    char mInline[256];
    std::unique_ptr<char[]> mHeap;
    char* mData = mInline;
    int mSize = 0;
    int mCapacity = sizeof(mInline);
};

// Writes the decimal digits of value to the end of out (most significant first).
void PutUnsigned(Sink& out, uint64_t value)
{
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits. Digits come out
    // lowest first and are then written in reverse; the do-while makes 0 print as "0".
    char digits[20];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) out.Put(digits[--count]);
}

void PutDecimals(Sink& out, uint64_t value, int count)
{
    // Writes exactly count digits with leading zeros kept, so value 5 with count 2 gives "05". The
    // count must not exceed kMaxComputedDecimals, the size of this buffer.
    char digits[kMaxComputedDecimals];
    for (int i = count - 1; i >= 0; --i)
    {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.Put(digits, count);
}

// Digits of a non-negative whole double, exactly.
void PutWholeDouble(Sink& out, double whole)
{
    // The bound is 2^64. Below it the cast to uint64_t is defined; at or above it the cast would
    // be undefined, so to_chars takes over.
    if (whole < 18446744073709551616.0)
    {
        PutUnsigned(out, static_cast<uint64_t>(whole));
        return;
    }
    // The largest finite double has 309 digits before the point, so 320 bytes hold any whole part.
    // Infinities and NaN must be sorted out by the caller, as Double does.
    char digits[320];
    std::to_chars_result result =
        std::to_chars(digits, digits + sizeof(digits), whole, std::chars_format::fixed, 0);
    out.Put(digits, static_cast<int>(result.ptr - digits));
}

int32_t LowInt(int64_t value)
{
    // Keeps the low 32 bits as a two's complement value: 4294967295 becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int64_t SaturatedInt64(double value)
{
    // NaN fails every ordered comparison, so without this test it would reach the cast below,
    // which is undefined for it.
    if (std::isnan(value)) return 0;
    // The literal rounds to 2^63 as a double, so >= stops the first value that no longer fits; the
    // next double below it does fit.
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}
}  // namespace

// --- FormatArg ---

int32_t String::FormatArg::AsInt() const
{
    // Reals saturate to 64 bits first and are then cut to 32, so 3000000000.0 gives -1294967296
    // and not INT32_MAX.
    return LowInt(AsLong());
}

int64_t String::FormatArg::AsLong() const
{
    switch (mKind)
    {
    case Kind::Signed: return mValue.i;
    // Values above INT64_MAX keep their bits and come out negative; "%llu" turns them back into
    // the same unsigned number.
    case Kind::Unsigned: return static_cast<int64_t>(mValue.u);
    case Kind::Real: return SaturatedInt64(mValue.d);
    case Kind::Text: return static_cast<int64_t>(reinterpret_cast<uintptr_t>(mValue.t));
    case Kind::Address: return static_cast<int64_t>(reinterpret_cast<uintptr_t>(mValue.p));
    case Kind::Missing: break;
    }
    return 0;
}

double String::FormatArg::AsDouble() const
{
    switch (mKind)
    {
    case Kind::Real: return mValue.d;
    case Kind::Signed: return static_cast<double>(mValue.i);
    case Kind::Unsigned: return static_cast<double>(mValue.u);
    // Pointers and missing arguments have no numeric reading here and count as 0.
    default: return 0.0;
    }
}

char const* String::FormatArg::AsText() const
{
    // A number passed to "%s" yields null, which Text renders as nothing, so an integer is not
    // dereferenced as an address.
    return mKind == Kind::Text ? mValue.t : nullptr;
}

String::FormatArg const& String::FormatArgList::Next()
{
    static FormatArg const missing;
    // mNext stays at mCount once the list is used up, so further calls keep returning the shared
    // missing argument. The list carries the read position, which is why the renderers take it by
    // reference.
    if (mNext >= mCount) return missing;
    return mArgs[mNext++];
}

// --- The renderer ---

// Friend of String: reaches DecimalText (the one decimal conversion shared with operator+(int))
// and the buffer helpers.
class StringFormatter
{
public:
    static void Long(Sink& out, int64_t value, uint32_t word);
    static void Double(Sink& out, double value, uint32_t word);
    static void Text(Sink& out, char const* text, uint32_t word);
    static int Specifier(Sink& out, char const* spec, String::FormatArgList& args);
    static void Whole(Sink& out, char const* format, String::FormatArgList& args);

    // Copies from the Sink's own storage, so the target's old text may have been an input of the
    // rendering.
    static void Store(String& target, Sink const& out) { target.SetBytes(out.Data(), out.Size()); }
};

void StringFormatter::Long(Sink& out, int64_t value, uint32_t word)
{
    // The range test guards the cast to int below. A larger value with the default word goes
    // through the general path.
    if (word == String::kFormatDefault && value >= INT32_MIN && value <= INT32_MAX)
    {
        // The plain signed decimal: the same text operator+(int) appends.
        char digits[12];
        out.Put(digits, String::DecimalText(static_cast<int>(value), digits));
        return;
    }

    int width = WidthOf(word);
    int precision = PrecisionOf(word);
    int base = BaseOf(word);
    char const* digitSet = (word & kLower) ? kLowerDigits : kUpperDigits;
    bool left = (word & kLeft) != 0;
    // Left alignment wins over zero filling, because zeros added on the right would change the
    // number.
    bool zeroFill = (word & kZeroFill) && !left;

    char sign = 0;
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (word & kSigned)
    {
        if (value < 0)
        {
            sign = '-';
            // Negating as unsigned is defined even for INT64_MIN, whose positive counterpart does
            // not fit in int64_t. Without kSigned a negative value keeps its bit pattern, so -1
            // prints as 4294967295 in base 10.
            magnitude = 0 - magnitude;
        }
        else if (word & kPlus)
            sign = '+';
        else if (word & kStringFormatBlank)
            sign = ' ';
    }

    char const* prefix = "";
    int prefixLength = 0;
    // The prefix depends on the base alone: zero gets it too, and "0x" stays lower case even with
    // upper-case digits.
    if (word & kAlternate)
    {
        if (base == 16)
        {
            prefix = "0x";
            prefixLength = 2;
        }
        else if (base == 8)
        {
            prefix = "0";
            prefixLength = 1;
        }
    }

    // Values are converted modulo 2^32.
    uint32_t rest = static_cast<uint32_t>(magnitude);
    // Base 2 is the longest case, with 32 digits for a 32-bit value. Only the low half is
    // rendered, so 4294967301 prints as 5.
    char reversed[32];
    int count = 0;
    do
    {
        reversed[count++] = digitSet[rest % static_cast<uint32_t>(base)];
        rest /= static_cast<uint32_t>(base);
    } while (rest != 0);

    // Commas are dropped when zeros would stand in front of the digits, either from zero filling
    // or from a precision above the digit count, so padding zeros are not grouped.
    bool group = (word & kGroup) && !zeroFill && base == 10 && count >= 4 && count >= precision;
    int commas = group ? (count - 1) / 3 : 0;
    int precisionZeros = precision > count ? precision - count : 0;
    // The padding is what the sign, prefix, digits and commas leave of the width. For -1234567,
    // grouped in width 12, that is 12 - 1 - 0 - 7 - 2 = 2, giving two blanks and "-1,234,567".
    int remaining = width - (sign ? 1 : 0) - prefixLength - std::max(count, precision) - commas;
    if (remaining < 0) remaining = 0;

    // Blanks go before the sign and prefix, but filling zeros go after them: 255 in lower-case
    // hexadecimal with prefix, zero fill and width 6 becomes "0x00ff". A precision does not switch
    // zero filling off.
    if (!left && !zeroFill) out.Fill(' ', remaining);
    if (sign) out.Put(sign);
    out.Put(prefix, prefixLength);
    if (zeroFill) out.Fill('0', remaining);
    out.Fill('0', precisionZeros);
    for (int i = count - 1; i >= 0; --i)
    {
        out.Put(reversed[i]);
        // i counts the digits still to come, so a comma follows whenever a multiple of three
        // remains: with seven digits, at i = 6 and i = 3.
        if (group && i > 0 && i % 3 == 0) out.Put(',');
    }
    if (left) out.Fill(' ', remaining);
}

void StringFormatter::Double(Sink& out, double value, uint32_t word)
{
    int decimals = (word & kPrecision) ? PrecisionOf(word) : 6;

    // Both special values must leave before the arithmetic below, where converting them to an
    // integer would be undefined.
    if (std::isnan(value))
    {
        out.Put("nan", 3);
        return;
    }
    if (std::isinf(value))
    {
        if (value < 0)
            out.Put("-inf", 4);
        else
            out.Put("inf", 3);
        return;
    }

    double magnitude = std::fabs(value);
    double whole = std::trunc(magnitude);
    double fraction = magnitude - whole;

    // Round half up on one extra digit, truncated from the double product.
    int computed = std::min(decimals, kMaxComputedDecimals);
    // The fraction is below 1, so the product is at most about 10^18 and fits in 64 bits. For 0.25
    // with one decimal it is 25, whose last digit 5 rounds the 2 up to 3.
    double scaled = fraction * static_cast<double>(kPow10[computed + 1]);
    uint64_t extra = static_cast<uint64_t>(scaled);
    uint64_t fractionDigits = extra / 10 + (extra % 10 >= 5 ? 1 : 0);
    // Rounding can carry into the whole part: 1.999 with two decimals gives 100 hundredths, so the
    // fraction becomes 0 and the whole part 2. This has to happen before the whole part is
    // written.
    if (fractionDigits >= kPow10[computed])
    {
        fractionDigits = 0;
        whole += 1.0;
    }

    if (value < 0) out.Put('-');
    PutWholeDouble(out, whole);
    // A fraction that rounds to zero is left out with its point, so 2.0 prints as "2"; with
    // kKeepDecimals and two decimals it prints as "2.00". A nonzero fraction keeps its trailing
    // zeros.
    if (fractionDigits != 0 || (word & kKeepDecimals))
    {
        out.Put('.');
        PutDecimals(out, fractionDigits, computed);
        out.Fill('0', decimals - computed);
    }
}

void StringFormatter::Text(Sink& out, char const* text, uint32_t word)
{
    // An empty or null text writes nothing at all, not even the padding of its width.
    if (!text || !*text) return;
    int length = static_cast<int>(std::strlen(text));
    // The width counts bytes, so a multi-byte character uses up several columns. Precision is not
    // consulted, so a text is not cut short.
    int pad = WidthOf(word) - length;
    if (word & kLeft)
    {
        out.Put(text, length);
        out.Fill(' ', pad);
    }
    else
    {
        out.Fill(' ', pad);
        out.Put(text, length);
    }
}

int StringFormatter::Specifier(Sink& out, char const* spec, String::FormatArgList& args)
{
    // spec points at the "%" and the result is the number of bytes used, counted from there.
    // Flags, width and precision gather in this word until a conversion character renders one
    // argument and returns.
    uint32_t word = String::kFormatDefault;
    bool dotSeen = false;
    bool inDigits = false;
    bool afterDot = false;
    uint32_t number = 0;

    // Stores a width or (after ".") a precision, modulo 256.
    auto setField = [&](uint32_t value) {
        int shift = dotSeen ? kPrecisionShift : kWidthShift;
        word = (word & ~(0xFFu << shift)) | ((value & 0xFF) << shift);
    };

    for (int i = 1;; ++i)
    {
        char c = spec[i];
        // Says whether the previous character was a digit or opened a precision. It decides what
        // "0" means: a flag in "%05d", but a digit in "%10d" and "%.0f".
        bool continuesNumber = inDigits || afterDot;
        inDigits = false;
        afterDot = false;

        if ((c >= '1' && c <= '9') || (c == '0' && continuesNumber))
        {
            // Reduced modulo 256 at each digit, so the number cannot overflow however long it is:
            // "%300d" goes 3, 30, 44.
            number = continuesNumber ? (number * 10 + static_cast<uint32_t>(c - '0')) & 0xFF
                                     : static_cast<uint32_t>(c - '0');
            setField(number);
            inDigits = true;
            continue;
        }

        switch (c)
        {
        case '0': word |= kZeroFill; continue;
        case '-': word |= kLeft; continue;
        case '+': word |= kPlus; continue;
        case ' ': word |= kStringFormatBlank; continue;
        case '#': word |= kAlternate; continue;
        case ',': word |= kGroup; continue;
        // A modifier here and not a conversion: parsing goes on after it, and a later character
        // such as the "d" in "%ud" does the rendering.
        case 'u':
        case '^': word &= ~kSigned; continue;
        case '.':
            word |= kPrecision;
            dotSeen = true;
            // A "-" directly after the point keeps zero decimals, as in "%.-2f". It is consumed
            // here because the loop would otherwise take it for left alignment.
            if (spec[i + 1] == '-')
            {
                word |= kKeepDecimals;
                ++i;
            }
            number = 0;
            afterDot = true;
            continue;
        // Takes its own argument, ahead of the one for the value. A negative width does not mean
        // left alignment: -5 is stored as 251.
        case '*': setField(static_cast<uint32_t>(args.Next().AsInt())); continue;

        // Integer conversions. A "-" after "." sets the lowest bit of the base field; it
        // means nothing to an integer, so the base is put back to 10.
        case 'd':
        case 'i':
        case 'D':
        case 'I': Long(out, args.Next().AsInt(), word & ~kKeepDecimals); return i + 1;
        case 'x': Long(out, args.Next().AsInt(), WithBase(word, 16) | kLower); return i + 1;
        case 'X': Long(out, args.Next().AsInt(), WithBase(word, 16)); return i + 1;
        case 'o':
        case 'O': Long(out, args.Next().AsInt(), WithBase(word, 8)); return i + 1;
        case 'b':
        case 'B': Long(out, args.Next().AsInt(), WithBase(word, 2)); return i + 1;
        case 'p':
        case 'P':
            // Prints the low 32 bits of the address, unsigned and in hexadecimal.
            Long(out, static_cast<uint32_t>(args.Next().AsLong()), WithBase(word, 16) & ~kSigned);
            return i + 1;

        case 'c':
        // Writes exactly one byte and ignores the width. A value of 0 adds a zero byte, which the
        // counted Sink keeps.
        case 'C': out.Put(static_cast<char>(args.Next().AsInt())); return i + 1;
        case 's':
        case 'S': Text(out, args.Next().AsText(), word); return i + 1;

        case 'F': word |= kAlternate; [[fallthrough]];
        case 'f':
        case 'e':
        case 'g':
        case 'E':
        case 'G': Double(out, args.Next().AsDouble(), word); return i + 1;

        case 'l':
        case 'L':
            // Two l's select the full 64-bit path. A single l falls to Long, which still renders
            // modulo 2^32, so large values need "%lld" or "%llu".
            if (spec[i + 1] == 'l')
            {
                // long long: the decimal of all 64 bits, signed for "%lld" and "%lli" and
                // unsigned otherwise ("%llu"); no flag applies.
                ++i;
                int64_t value = args.Next().AsLong();
                bool const isSigned = spec[i + 1] == 'd' || spec[i + 1] == 'i';
                if (isSigned && value < 0)
                {
                    out.Put('-');
                    PutUnsigned(out, 0 - static_cast<uint64_t>(value));
                }
                else
                    PutUnsigned(out, static_cast<uint64_t>(value));
            }
            else
                Long(out, args.Next().AsLong(), word & ~kKeepDecimals);
            // The conversion character proper ("%ld", "%llu") belongs to the specifier.
            if (spec[i + 1] != 0) ++i;
            return i + 1;

        default:
            // Anything else, the terminator included, ends the specifier unconsumed.
            return i;
        }
    }
}

void StringFormatter::Whole(Sink& out, char const* format, String::FormatArgList& args)
{
    char const* p = format;
    while (*p)
    {
        if (*p != '%')
        {
            // Copies plain text in one run up to the next "%" or the end.
            char const* next = std::strchr(p, '%');
            int run = next ? static_cast<int>(next - p) : static_cast<int>(std::strlen(p));
            out.Put(p, run);
            p += run;
            continue;
        }
        if (p[1] == '%')
        {
            out.Put('%');
            p += 2;
            continue;
        }
        p += Specifier(out, p, args);
    }
}

// --- String members ---

void String::Format(char const* format, FormatArgList args)
{
    if (!format)
    {
        Free();
        return;
    }
    // Rendered before the old text is let go: an argument may be this String's own text.
    Sink out;
    // args is this call's own copy of the list, and its read position advances from one specifier
    // to the next.
    StringFormatter::Whole(out, format, args);
    StringFormatter::Store(*this, out);
}

String String::ProcessSpecifier(char const* at, int& count, FormatArgList& args)
{
    String result;
    if (!at || *at != '%')
    {
        // count tells the caller how far to step: 0 for a null pointer, 1 for an ordinary
        // character, otherwise the length of the specifier. The result is empty in the first two
        // cases.
        count = at ? 1 : 0;
        return result;
    }
    Sink out;
    count = StringFormatter::Specifier(out, at, args);
    StringFormatter::Store(result, out);
    return result;
}

void String::ParseLong(int64_t value, uint32_t word)
{
    Sink out;
    StringFormatter::Long(out, value, word);
    StringFormatter::Store(*this, out);
}

void String::ParseDouble(double value, uint32_t word)
{
    Sink out;
    StringFormatter::Double(out, value, word);
    StringFormatter::Store(*this, out);
}

void String::ParseChar(char const* text, uint32_t word)
{
    Sink out;
    // Rendering into the Sink first lets text point into this String's own buffer.
    StringFormatter::Text(out, text, word);
    StringFormatter::Store(*this, out);
}

// --- Free functions ---

String Sprintf(char const* format, String::FormatArgList args)
{
    String result;
    result.Format(format, args);
    return result;
}

String IntToString(int value, bool group)
{
    String result;
    result.ParseLong(value, String::kFormatDefault | (group ? kGroup : 0));
    return result;
}

String FloatToString(float value, bool group, bool alternate)
{
    String result;
    result.ParseDouble(
        value, String::kFormatDefault | (group ? kGroup : 0) | (alternate ? kAlternate : 0));
    return result;
}

String SuperscriptNumber(int value)
{
    String number;
    number.ParseLong(value, 0);  // base 10, unsigned: -1 reads as 4294967295
    int length = number.Len();
    char const* text = number.c();
    char const* suffix = "th";
    // Numbers ending in 11, 12 and 13 keep "th", so 112 gives "112th" while 22 gives "22nd". The
    // length test comes first so that a single digit does not read before the text.
    if (length < 2 || text[length - 2] != '1')
    {
        switch (text[length - 1])
        {
        case '1': suffix = "st"; break;
        case '2': suffix = "nd"; break;
        case '3': suffix = "rd"; break;
        default: break;
        }
    }
    return number + suffix;
}

String FormatDate(int month, int day, int year, int weekday)
{
    // Slots 0 and 13 catch months below 1 and above 12 after the clamp, so January is 1.
    static char const* const kMonths[14] = {
        "???",  "January", "February",  "March",   "April",    "May",      "June",
        "July", "August",  "September", "October", "November", "December", "???"};
    static char const* const kWeekdays[8] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                             "Thursday", "Friday", "Saturday", "???"};
    // This pointer is still in use after the second TranslateText call below, so the text it
    // returns must outlive that call.
    char const* monthName = TranslateText(kMonths[std::clamp(month, 0, 13)]);
    String ordinal = SuperscriptNumber(day);
    if (weekday < 0) return Sprintf("%s %s, %.4d", monthName, ordinal, year);
    char const* weekdayName = TranslateText(kWeekdays[std::min(weekday, 7)]);
    return Sprintf("%s, %s %s, %.4d", weekdayName, monthName, ordinal, year);
}

String FormatTime(int hour, int minute)
{
    // Hours run from 0 to 23: 0 shows as 12am, 12 as 12pm and 13 as 1pm. Nothing outside that
    // range is wrapped or rejected.
    int shown = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    return Sprintf("%d:%.2d%s", shown, minute, hour >= 12 ? "pm" : "am");
}
