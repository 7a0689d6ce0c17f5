#include "engine/zarn_json.h"

#include <array>
#include <cmath>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <vector>

const Json gNoJson;

namespace
{

// Character classes, one table lookup per byte on the hot paths.
enum : uint8_t
{
    kBlank = 1,        // space, tab, line feed, carriage return
    kTokenEnd = 2,     // ends a bare token: blanks, ',', ']', '}' and the zero byte
    kStringStop = 4,   // interrupts a run of plain string bytes: '"', '\\', zero byte
    kQuoteEscape = 8,  // needs work in JsonQuote: '"', '\\', bytes 0-31, bytes >= 128
};

constexpr std::array<uint8_t, 256> MakeClasses()
{
    std::array<uint8_t, 256> t{};
    for (int c : {' ', '\t', '\n', '\r'}) t[c] |= kBlank | kTokenEnd;
    for (int c : {',', ']', '}', '\0'}) t[c] |= kTokenEnd;
    for (int c : {'"', '\\', '\0'}) t[c] |= kStringStop;
    for (int c = 0; c < 32; ++c) t[c] |= kQuoteEscape;
    for (int c = 128; c < 256; ++c) t[c] |= kQuoteEscape;
    t['"'] |= kQuoteEscape;
    t['\\'] |= kQuoteEscape;
    return t;
}

constexpr std::array<uint8_t, 256> kClass = MakeClasses();

inline bool Is(char c, uint8_t cls)
{
    return (kClass[static_cast<unsigned char>(c)] & cls) != 0;
}

inline void SkipBlanks(const char*& p)
{
    while (Is(*p, kBlank)) ++p;
}

// Reads four hexadecimal digits at p. Stops at the first character that is not a
// digit, so it never reads past a terminating zero byte.
bool ReadHex4(const char* p, unsigned& out)
{
    unsigned v = 0;
    for (int i = 0; i < 4; ++i)
    {
        int d = HexDigitValue(p[i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<unsigned>(d);
    }
    out = v;
    return true;
}

// Where the bytes of a decoded string go: appended to a std::string, or written back over the
// literal itself in a document's own copy of its text. A decoded string is never longer than its
// literal (an escape of two to twelve bytes becomes one to four), so the writer never overtakes
// the reader; until the first escape it stays on the reader and copies nothing.
struct AppendTo
{
    std::string& out;
    void Append(const char* p, size_t n) { out.append(p, n); }
    void Put(char c) { out += c; }
};

struct InPlace
{
    char* w;
    void Append(const char* p, size_t n)
    {
        if (w != p) std::memmove(w, p, n);
        w += n;
    }
    void Put(char c) { *w++ = c; }
};

template <typename Out>
void AppendUtf8(Out& out, unsigned cp)
{
    char buf[4];
    size_t n;
    if (cp < 0x80)
    {
        buf[0] = static_cast<char>(cp);
        n = 1;
    }
    else if (cp < 0x800)
    {
        buf[0] = static_cast<char>(0xC0 | (cp >> 6));
        buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    }
    else if (cp < 0x10000)
    {
        buf[0] = static_cast<char>(0xE0 | (cp >> 12));
        buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    }
    else
    {
        buf[0] = static_cast<char>(0xF0 | (cp >> 18));
        buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.Append(buf, n);
}

// Decodes the string literal whose opening quote is at cursor and leaves the cursor after the
// closing quote, or at the point where the literal turned out malformed.
template <typename Out>
bool DecodeString(const char*& cursor, Out& out)
{
    const char* p = cursor + 1;
    for (;;)
    {
        const char* run = p;
        // Four bytes a step: a stop byte (the zero byte among them) ends the run before any
        // byte past it is read.
        for (;;)
        {
            if (Is(p[0], kStringStop)) break;
            if (Is(p[1], kStringStop))
            {
                p += 1;
                break;
            }
            if (Is(p[2], kStringStop))
            {
                p += 2;
                break;
            }
            if (Is(p[3], kStringStop))
            {
                p += 3;
                break;
            }
            p += 4;
        }
        out.Append(run, static_cast<size_t>(p - run));
        if (*p == '"')
        {
            cursor = p + 1;
            return true;
        }
        if (*p == '\0')
        {
            cursor = p;
            return false;
        }
        // A backslash: the next character says what it stands for.
        ++p;
        const char e = *p;
        switch (e)
        {
        case '\0': cursor = p; return false;
        case 'b':
            out.Put('\b');
            ++p;
            break;
        case 'f':
            out.Put('\f');
            ++p;
            break;
        case 'n':
            out.Put('\n');
            ++p;
            break;
        case 'r':
            out.Put('\r');
            ++p;
            break;
        case 't':
            out.Put('\t');
            ++p;
            break;
        case 'u':
        {
            unsigned cp;
            if (!ReadHex4(p + 1, cp))
            {
                cursor = p;
                return false;
            }
            p += 5;
            if (cp >= 0xD800 && cp <= 0xDBFF)
            {
                // A high surrogate makes one code point with a low surrogate
                // escape right after it; alone it cannot be written as UTF-8.
                unsigned low;
                if (p[0] == '\\' && p[1] == 'u' && ReadHex4(p + 2, low) && low >= 0xDC00 &&
                    low <= 0xDFFF)
                {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                }
                else
                {
                    cp = 0xFFFD;
                }
            }
            else if (cp >= 0xDC00 && cp <= 0xDFFF)
            {
                cp = 0xFFFD;
            }
            AppendUtf8(out, cp);
            break;
        }
        default:
            // Any other character stands for itself: \" \\ \/ and the rest.
            out.Put(e);
            ++p;
            break;
        }
    }
}

// A value while its container is being read, before it has its place in the tree.
struct Node
{
    int32_t type = Json::kNull;
    uint32_t size = 0;
    const void* data = nullptr;
};

// The members of the containers being read, on one stack per thread (RapidJSON reads the same
// way): a container's members are pushed as they are read and, at its end, copied in one piece
// into the tree's blocks and popped. Its capacity is kept from one document to the next.
struct MemberStack
{
    std::vector<Node> items;
    std::vector<std::string_view> keys;

    // A stack that grew for an unusually large document gives its memory back.
    void Trim()
    {
        if (items.capacity() > 65536) std::vector<Node>().swap(items);
        if (keys.capacity() > 65536) std::vector<std::string_view>().swap(keys);
    }
};

thread_local MemberStack tStack;

inline size_t RoundUp8(size_t n)
{
    return (n + 7) & ~size_t{7};
}

// The bytes of a container's members: count values, then for an object count keys.
inline size_t MemberBytes(size_t count, bool object)
{
    return count * (sizeof(Json) + (object ? sizeof(std::string_view) : 0));
}

}  // namespace

// The blocks of one tree, freed together: the copy of the source text (strings decoded in
// place, tokens left as they stood) and the members of every container.
struct JsonStorage
{
    struct Block
    {
        Block* next;
    };

    Block* blocks = nullptr;
    char* cur = nullptr;
    char* end = nullptr;
    // The size of the next block; each new block is twice the last.
    size_t nextSize = 4096;

    JsonStorage() = default;
    JsonStorage(const JsonStorage&) = delete;
    JsonStorage& operator=(const JsonStorage&) = delete;

    ~JsonStorage()
    {
        while (blocks != nullptr)
        {
            Block* next = blocks->next;
            std::free(blocks);
            blocks = next;
        }
    }

    // bytes of storage aligned for any value of the tree.
    void* Allocate(size_t bytes)
    {
        bytes = RoundUp8(bytes);
        if (static_cast<size_t>(end - cur) < bytes) Grow(bytes);
        void* at = cur;
        cur += bytes;
        return at;
    }

    void Grow(size_t bytes)
    {
        const size_t size = bytes > nextSize ? bytes : nextSize;
        void* raw = std::malloc(sizeof(Block) + size);
        if (raw == nullptr) throw std::bad_alloc();
        Block* block = static_cast<Block*>(raw);
        block->next = blocks;
        blocks = block;
        cur = reinterpret_cast<char*>(block + 1);
        end = cur + size;
        nextSize = size * 2;
    }
};

// Reads a text into a tree, and copies trees; the one place that fills in Json's private parts.
struct JsonBuilder
{
    JsonStorage& storage;
    MemberStack& stack;

    static bool Read(const char* text, size_t length, const char*& stop, Json& value, int depth);
    static void Copy(const Json& from, Json& to);

private:
    bool Value(const char*& cursor, Node& out, int depth);
    bool Container(const char*& cursor, Node& out, int depth);
    bool Members(const char*& p, bool object, int depth);
    bool String(const char*& p, Node& out);
    const Json* Commit(size_t itemBase, size_t keyBase, bool object);

    static size_t TreeBytes(const Json& v);
    static void CopyTree(JsonStorage& storage, const Json& from, Json& to);
};

// ---------------------------------------------------------------------------
// Reading

// The literal at p, decoded over itself in the storage's copy of the text.
bool JsonBuilder::String(const char*& p, Node& out)
{
    // The text being read is the storage's own writable copy.
    char* const start = const_cast<char*>(p) + 1;
    InPlace sink{start};
    if (!DecodeString(p, sink)) return false;
    out.data = start;
    out.size = static_cast<uint32_t>(sink.w - start);
    return true;
}

bool JsonBuilder::Value(const char*& cursor, Node& out, int depth)
{
    if (depth > kJsonMaxDepth) return false;
    const char* p = cursor;
    SkipBlanks(p);
    const char c = *p;
    if (c == '"')
    {
        out.type = Json::kString;
        const bool ok = String(p, out);
        cursor = p;
        return ok;
    }
    if (c == '[' || c == '{')
    {
        cursor = p;
        return Container(cursor, out, depth);
    }
    const char* start = p;
    while (!Is(*p, kTokenEnd)) ++p;
    cursor = p;
    const size_t n = static_cast<size_t>(p - start);
    if (n == 0) return false;
    if (n == 4 && std::memcmp(start, "null", 4) == 0) return true;
    const bool boolean = (n == 4 && std::memcmp(start, "true", 4) == 0) ||
                         (n == 5 && std::memcmp(start, "false", 5) == 0);
    out.type = boolean ? Json::kBoolean : Json::kNumber;
    out.data = start;
    out.size = static_cast<uint32_t>(n);
    return true;
}

bool JsonBuilder::Members(const char*& p, bool object, int depth)
{
    const char close = object ? '}' : ']';
    for (;;)
    {
        if (object)
        {
            SkipBlanks(p);
            if (*p != '"') return false;
            Node key;
            if (!String(p, key)) return false;
            stack.keys.emplace_back(static_cast<const char*>(key.data), key.size);
            SkipBlanks(p);
            if (*p != ':') return false;
            ++p;
        }
        Node item;
        if (!Value(p, item, depth + 1)) return false;
        stack.items.push_back(item);
        SkipBlanks(p);
        if (*p == ',')
        {
            ++p;
            continue;
        }
        if (*p == close)
        {
            ++p;
            return true;
        }
        return false;
    }
}

// Moves the members above itemBase (and their keys above keyBase) into the tree's blocks.
const Json* JsonBuilder::Commit(size_t itemBase, size_t keyBase, bool object)
{
    const size_t count = stack.items.size() - itemBase;
    Json* items = static_cast<Json*>(storage.Allocate(MemberBytes(count, object)));
    const Node* from = stack.items.data() + itemBase;
    for (size_t i = 0; i < count; ++i)
        new (items + i) Json(from[i].type, from[i].size, from[i].data);
    if (object)
    {
        const std::string_view* key = stack.keys.data() + keyBase;
        auto* keys = reinterpret_cast<std::string_view*>(items + count);
        for (size_t i = 0; i < count; ++i) new (keys + i) std::string_view(key[i]);
    }
    return items;
}

bool JsonBuilder::Container(const char*& cursor, Node& out, int depth)
{
    const char* p = cursor;
    const bool object = *p == '{';
    out.type = object ? Json::kObject : Json::kArray;
    ++p;
    SkipBlanks(p);
    if (*p == (object ? '}' : ']'))
    {
        cursor = p + 1;
        return true;
    }
    const size_t itemBase = stack.items.size();
    const size_t keyBase = stack.keys.size();
    const bool ok = Members(p, object, depth);
    if (ok)
    {
        out.data = Commit(itemBase, keyBase, object);
        out.size = static_cast<uint32_t>(stack.items.size() - itemBase);
    }
    stack.items.resize(itemBase);
    stack.keys.resize(keyBase);
    cursor = p;
    return ok;
}

// Reads one value from a copy of text's length bytes and sets stop to the place in text where
// reading stopped.
bool JsonBuilder::Read(const char* text, size_t length, const char*& stop, Json& value, int depth)
{
    if (length >= UINT32_MAX)
    {
        value.Release();
        stop = text;
        return false;
    }
    auto storage = std::make_unique<JsonStorage>();
    // One block for the text and, in most documents, every member: a member takes at least two
    // bytes of text and 24 (an object's 40) bytes of tree, but most text is strings.
    storage->nextSize = RoundUp8(length + 1) + length + 1024;
    char* copy = static_cast<char*>(storage->Allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';

    JsonBuilder builder{*storage, tStack};
    const char* p = copy;
    Node top;
    const bool ok = builder.Value(p, top, depth);
    stop = text + (p - copy);
    tStack.items.clear();
    tStack.keys.clear();
    tStack.Trim();
    // The old tree goes only now, in case the text lay in it.
    value.Release();
    if (!ok) return false;
    value.type = top.type;
    value.size_ = top.size;
    value.data_ = top.data;
    if (top.data != nullptr) value.storage_ = storage.release();
    return true;
}

bool ParseString(const char*& cursor, std::string& out)
{
    if (cursor == nullptr || *cursor != '"') return false;
    out.clear();
    AppendTo sink{out};
    return DecodeString(cursor, sink);
}

bool ParseValue(const char*& cursor, Json& value, int depth)
{
    if (depth > kJsonMaxDepth || cursor == nullptr) return false;
    if (depth < 0) depth = 0;
    return JsonBuilder::Read(cursor, std::strlen(cursor), cursor, value, depth);
}

bool ParseJson(const std::string& text, Json& value)
{
    const char* p = nullptr;
    if (!JsonBuilder::Read(text.c_str(), text.size(), p, value, 0)) return false;
    SkipBlanks(p);
    if (*p == '\0') return true;
    value = Json();
    return false;
}

// ---------------------------------------------------------------------------
// Owning and copying

size_t JsonBuilder::TreeBytes(const Json& v)
{
    if (!v.IsContainer()) return RoundUp8(v.size_);
    size_t bytes = RoundUp8(MemberBytes(v.size_, v.type == Json::kObject));
    for (std::string_view key : v.Keys()) bytes += RoundUp8(key.size());
    for (const Json& item : v.Items()) bytes += TreeBytes(item);
    return bytes;
}

// Copies from's text or members into storage; to has from's type and size already.
void JsonBuilder::CopyTree(JsonStorage& storage, const Json& from, Json& to)
{
    if (from.size_ == 0)
    {
        to.data_ = nullptr;
        return;
    }
    if (!from.IsContainer())
    {
        char* text = static_cast<char*>(storage.Allocate(from.size_));
        std::memcpy(text, from.data_, from.size_);
        to.data_ = text;
        return;
    }
    const size_t count = from.size_;
    const bool object = from.type == Json::kObject;
    Json* items = static_cast<Json*>(storage.Allocate(MemberBytes(count, object)));
    const std::span<const Json> source = from.Items();
    for (size_t i = 0; i < count; ++i)
    {
        new (items + i) Json(source[i].type, source[i].size_, nullptr);
        CopyTree(storage, source[i], items[i]);
    }
    if (object)
    {
        auto* keys = reinterpret_cast<std::string_view*>(items + count);
        const std::span<const std::string_view> sourceKeys = from.Keys();
        for (size_t i = 0; i < count; ++i)
        {
            char* text = static_cast<char*>(storage.Allocate(sourceKeys[i].size()));
            std::memcpy(text, sourceKeys[i].data(), sourceKeys[i].size());
            new (keys + i) std::string_view(text, sourceKeys[i].size());
        }
    }
    to.data_ = items;
}

void JsonBuilder::Copy(const Json& from, Json& to)
{
    to.type = from.type;
    to.size_ = from.size_;
    if (from.size_ == 0) return;
    auto storage = std::make_unique<JsonStorage>();
    storage->nextSize = TreeBytes(from);
    CopyTree(*storage, from, to);
    to.storage_ = storage.release();
}

Json::Json(const Json& other)
{
    JsonBuilder::Copy(other, *this);
}

Json::Json(Json&& other) noexcept
    : type(other.type), size_(other.size_), data_(other.data_), storage_(other.storage_)
{
    other.storage_ = nullptr;
    other.Release();
}

Json& Json::operator=(const Json& other)
{
    if (this != &other) *this = Json(other);
    return *this;
}

Json& Json::operator=(Json&& other) noexcept
{
    if (this != &other)
    {
        Release();
        type = other.type;
        size_ = other.size_;
        data_ = other.data_;
        storage_ = other.storage_;
        other.storage_ = nullptr;
        other.Release();
    }
    return *this;
}

Json::~Json()
{
    delete storage_;
}

void Json::Release()
{
    delete storage_;
    storage_ = nullptr;
    type = kNull;
    size_ = 0;
    data_ = nullptr;
}

// ---------------------------------------------------------------------------
// Lookups

const Json& Json::operator[](const char* key) const
{
    if (type != kObject || key == nullptr) return gNoJson;
    const std::string_view wanted(key);
    const std::span<const std::string_view> keys = Keys();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (keys[i] == wanted) return Items()[i];
    }
    return gNoJson;
}

const Json& Json::operator[](unsigned long index) const
{
    if (!IsContainer() || index >= size_) return gNoJson;
    return Items()[index];
}

const Json& Json::operator[](unsigned index) const
{
    return (*this)[static_cast<unsigned long>(index)];
}

const Json& Json::operator[](int index) const
{
    if (index < 0) return gNoJson;
    return (*this)[static_cast<unsigned long>(index)];
}

double Json::ToDouble() const
{
    return JsonTextToDouble(Text());
}

long long Json::ToInteger() const
{
    return JsonTextToInteger(Text());
}

// ---------------------------------------------------------------------------
// Writing

namespace
{

// What a UTF-8 lead byte of 0x80 or above asks for: the sequence length (0 when the byte cannot
// start a sequence) and the allowed range of the second byte, which rules out overlong forms,
// surrogates and code points above U+10FFFF.
struct Utf8Lead
{
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
};

Utf8Lead LeadOf(unsigned char b)
{
    Utf8Lead lead;
    if (b >= 0xC2 && b <= 0xDF)
        lead.need = 2;
    else if (b >= 0xE0 && b <= 0xEF)
    {
        lead.need = 3;
        if (b == 0xE0) lead.lo = 0xA0;
        if (b == 0xED) lead.hi = 0x9F;
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        lead.need = 4;
        if (b == 0xF0) lead.lo = 0x90;
        if (b == 0xF4) lead.hi = 0x8F;
    }
    return lead;
}

// The length of the valid UTF-8 sequence at p, or 0 when the bytes there do not
// start one. Overlong forms, surrogates and code points above U+10FFFF are invalid.
size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    Utf8Lead lead = LeadOf(b);
    if (lead.need == 0) return 0;
    const size_t need = lead.need;
    const unsigned char lo = lead.lo, hi = lead.hi;
    if (static_cast<size_t>(end - p) < 2 || p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < need; ++i)
    {
        if (p + i >= end || (p[i] & 0xC0) != 0x80) return 0;
    }
    return need;
}

// The number of bytes that make up the maximal invalid subsequence at p (at least
// one): a lead byte followed by as many fitting continuation bytes as it has before
// the sequence breaks off. Each such subsequence becomes one U+FFFD.
size_t Utf8InvalidLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = p[0];
    Utf8Lead lead = LeadOf(b);
    if (lead.need == 0) return 1;
    const size_t need = lead.need;
    const unsigned char lo = lead.lo, hi = lead.hi;
    size_t n = 1;
    if (p + n < end && p[n] >= lo && p[n] <= hi)
    {
        ++n;
        while (n < need && p + n < end && (p[n] & 0xC0) == 0x80) ++n;
    }
    return n;
}

}  // namespace

std::string JsonQuote(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        const unsigned char* run = p;
        while (p < end && !Is(static_cast<char>(*p), kQuoteEscape)) ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) break;
        const unsigned char b = *p;
        if (b == '"' || b == '\\')
        {
            out += '\\';
            out += static_cast<char>(b);
            ++p;
        }
        else if (b < 32)
        {
            const char esc[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
            out.append(esc, 6);
            ++p;
        }
        else if (size_t n = Utf8SequenceLength(p, end))
        {
            // U+2028 and U+2029 end a line inside a JavaScript string literal.
            if (n == 3 && p[0] == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9))
                out.append(p[2] == 0xA8 ? "\\u2028" : "\\u2029", 6);
            else
                out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
        else
        {
            out.append("\xEF\xBF\xBD", 3);
            p += Utf8InvalidLength(p, end);
        }
    }
    out += '"';
    return out;
}

// ---------------------------------------------------------------------------
// Numbers, independent of the process locale

namespace
{

// For a decimal number whose conversion was out of range: true when it is too
// large, false when too small. Compares the power of ten of its first significant
// digit, plus the exponent, with zero: out-of-range values lie far to either side.
bool DecimalOverflows(const char* p, const char* end)
{
    long long intDigits = 0;
    long long firstInt = -1;  // index of the first significant integer digit
    long long firstFrac = 0;  // position after the point of the first significant digit
    for (; p < end && IsAsciiDigit(*p); ++p, ++intDigits)
    {
        if (*p != '0' && firstInt < 0) firstInt = intDigits;
    }
    if (p < end && *p == '.')
    {
        long long pos = 0;
        for (++p; p < end && IsAsciiDigit(*p); ++p)
        {
            ++pos;
            if (*p != '0' && firstInt < 0 && firstFrac == 0) firstFrac = pos;
        }
    }
    if (firstInt < 0 && firstFrac == 0) return false;  // all zeros
    const long long magnitude = firstInt >= 0 ? intDigits - 1 - firstInt : -firstFrac;
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        for (; p < end && IsAsciiDigit(*p); ++p)
        {
            if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

}  // namespace

double JsonTextToDouble(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes no sign of its own here: the sign was read above, so "+-1"
    // and "--1" are refused as strtod refuses them.
    if (p == end || *p == '-') return 0.0;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range)
    {
        value = DecimalOverflows(p, r.ptr) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

long long JsonTextToInteger(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !IsAsciiDigit(*p)) return 0;
    // Accumulate as a negative number so that LLONG_MIN fits.
    long long value = 0;
    bool overflow = false;
    for (; p < end && IsAsciiDigit(*p); ++p)
    {
        const int d = *p - '0';
        if (value < (LLONG_MIN + d) / 10)
            overflow = true;
        else
            value = value * 10 - d;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return value;
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

std::string JsonFormatNumber(double value)
{
    if (!std::isfinite(value)) return "null";
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string JsonFormatInteger(long long value)
{
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string JsonFormatFixed(double value, int decimals)
{
    if (!std::isfinite(value)) return "null";
    if (decimals < 0) decimals = 0;
    if (decimals > 100) decimals = 100;
    // The largest double has 309 integer digits.
    char buf[320 + 100];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}
