// The reader against a plain reference: a tree in which every value holds its own std::string
// text and member vectors, read by the same rules in the most direct way (strings through
// ParseString). Both must accept and refuse the same texts, stop at the same place, and give the
// same tree: on the benchmark's 1 MB document, the fuzz corpus, every mutation of the corpus
// texts and random JSON-like texts.

#include "bench/json_document.h"
#include "engine/zarn_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

// For an object keys[i] names items[i]; for an array keys stays empty. A string keeps its decoded
// text, a number or boolean its token as written, and null no text.
struct RefJson
{
    int32_t type = Json::kNull;
    std::string text;
    std::vector<RefJson> items;
    std::vector<std::string> keys;
};

// Stops at the terminating zero, since that is none of the four blanks.
void SkipBlanks(const char*& p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
}

// Reads one value by recursive descent and leaves the cursor where reading stopped, on failure
// too, because that position is compared with the reader's.
bool RefValue(const char*& cursor, RefJson& value, int depth)
{
    // The outermost value has depth 0, so a value at depth kJsonMaxDepth is still accepted. The
    // refusal comes before the cursor moves, which leaves it in front of the value that is too
    // deep.
    if (depth > kJsonMaxDepth) return false;
    const char* p = cursor;
    SkipBlanks(p);
    // Callers may pass a tree that was used before; nothing of it may remain.
    value = RefJson();
    if (*p == '"')
    {
        value.type = Json::kString;
        const bool ok = ParseString(p, value.text);
        cursor = p;
        return ok;
    }
    if (*p == '[' || *p == '{')
    {
        const bool object = *p == '{';
        const char close = object ? '}' : ']';
        value.type = object ? Json::kObject : Json::kArray;
        ++p;
        SkipBlanks(p);
        // An empty container is accepted here and nowhere else. After a comma the loop demands
        // another member, so [1,] fails at the bracket.
        if (*p == close)
        {
            cursor = p + 1;
            return true;
        }
        // Each break is a refusal and leads to the common exit below, with p at the place where
        // reading stopped.
        for (;;)
        {
            if (object)
            {
                SkipBlanks(p);
                // Added before it is read, so a refused object can end with one key more than
                // items. Trees are compared after success alone, where the two match.
                value.keys.emplace_back();
                if (!ParseString(p, value.keys.back())) break;
                SkipBlanks(p);
                if (*p != ':') break;
                ++p;
            }
            value.items.emplace_back();
            if (!RefValue(p, value.items.back(), depth + 1)) break;
            SkipBlanks(p);
            if (*p == ',')
            {
                ++p;
                continue;
            }
            if (*p != close) break;
            cursor = p + 1;
            return true;
        }
        cursor = p;
        return false;
    }
    // A bare token runs to the next blank, comma, closing bracket or end of text. Other characters
    // do not end it, so 1:2 is one token.
    const char* start = p;
    while (*p != '\0' && !std::strchr(" \t\n\r,]}", *p)) ++p;
    cursor = p;
    const std::string token(start, p);
    if (token.empty()) return false;
    if (token == "null") return true;
    // Whatever is not null, true or false passes as a number without a look at its digits: x and
    // -2.5e are both accepted as kNumber.
    value.type = token == "true" || token == "false" ? Json::kBoolean : Json::kNumber;
    value.text = token;
    return true;
}

// Blanks alone may follow the value. A zero byte inside the string ends the text here, so what
// comes after it is not looked at.
bool RefParse(const std::string& text, RefJson& value)
{
    const char* p = text.c_str();
    if (!RefValue(p, value, 0)) return false;
    SkipBlanks(p);
    return *p == '\0';
}

// Empty when the trees agree; otherwise where and how they first differ.
std::string Difference(const Json& got, const RefJson& want, const std::string& where = "$")
{
    if (got.type != want.type)
        return where + ": type " + std::to_string(got.type) + ", expected " +
               std::to_string(want.type);
    if (got.Text() != want.text)
        return where + ": text '" + std::string(got.Text()) + "', expected '" + want.text + "'";
    // Has to come before the loops, which use the expected tree's indices on the other one.
    if (got.Items().size() != want.items.size() || got.Keys().size() != want.keys.size())
        return where + ": " + std::to_string(got.Items().size()) + " members, expected " +
               std::to_string(want.items.size());
    for (size_t i = 0; i < want.keys.size(); ++i)
    {
        if (got.Keys()[i] != want.keys[i]) return where + ": key " + std::to_string(i) + " differs";
    }
    for (size_t i = 0; i < want.items.size(); ++i)
    {
        // The path grows with each level: $[2][0] is the first member of the root's third.
        const std::string d =
            Difference(got.Items()[i], want.items[i], where + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
    }
    return {};
}

// Reads text both ways, whole and at a cursor, and compares everything the reader reports.
void ExpectSameAsReference(const std::string& text, const std::string& name)
{
    RefJson want;
    const bool wantOk = RefParse(text, want);
    Json got;
    ASSERT_EQ(ParseJson(text, got), wantOk) << name;
    // A refused text must also leave the result null, with no half-built tree.
    if (wantOk)
        EXPECT_EQ(Difference(got, want), "") << name;
    else
        EXPECT_TRUE(got.IsNull()) << name;

    // The second pass reads a single value and does not ask for the text to end there: 1 2 is
    // refused above but accepted here, with the cursor behind the 1. The positions must agree for
    // refused texts too.
    const char* refCursor = text.c_str();
    const bool cursorOk = RefValue(refCursor, want, 0);
    const char* cursor = text.c_str();
    Json single;
    ASSERT_EQ(ParseValue(cursor, single, 0), cursorOk) << name;
    EXPECT_EQ(cursor - text.c_str(), refCursor - text.c_str()) << name;
    if (cursorOk) EXPECT_EQ(Difference(single, want), "") << name;
}

std::vector<std::string> CorpusTexts()
{
    std::vector<std::string> texts;
    const std::filesystem::path dir =
        std::filesystem::path(BRINDLEMARK_SOURCE_DIR) / "tests/fuzz/corpus/json";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        // Binary mode keeps line ends and odd bytes as they are in the corpus.
        std::ifstream in(entry.path(), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

TEST(JsonReference, TheBenchmarkDocumentReadsTheSame)
{
    const std::string& doc = JsonBenchDocument();
    ExpectSameAsReference(doc, "benchmark document");
    // Cut short and with a trailing comma inside, it must be refused the same way.
    ExpectSameAsReference(doc.substr(0, doc.size() / 2), "first half");
    std::string comma = doc;
    // Puts the comma in front of the last closing bracket, so the array there ends in a comma
    // without a value.
    comma.insert(comma.rfind(']'), ",");
    ExpectSameAsReference(comma, "trailing comma");
}

TEST(JsonReference, TheFuzzCorpusAndItsMutationsReadTheSame)
{
    const std::vector<std::string> corpus = CorpusTexts();
    ASSERT_FALSE(corpus.empty());
    const char replacements[] = {'\0', '"', '\\', '{', '[', ']', '}', ',', ':', 'u', ' ', 'x'};
    for (const std::string& text : corpus)
    {
        ExpectSameAsReference(text, text);
        // Each position costs one prefix and twelve replacements; the limit keeps a long corpus
        // text to 5200 comparisons.
        for (size_t n = 0; n < text.size() && n < 400; ++n)
        {
            ExpectSameAsReference(text.substr(0, n), "prefix of " + text);
            for (char r : replacements)
            {
                std::string m = text;
                m[n] = r;
                ExpectSameAsReference(m, m);
            }
        }
    }
}

TEST(JsonReference, RandomTextsReadTheSame)
{
    // Fragments rather than whole values: cut escapes, single surrogate halves and lone quotes
    // join into both valid and broken texts.
    static const char* const kPieces[] = {
        "{",      "}",       "[",        "]",    ",",     ":",    "\"", "\\",
        "\\u",    "\\ud83d", "\\ude00",  "1",    "-2.5e", "true", "x",  "\n",
        "\"k\":", "\\u00e9", "\xC3\xA9", "null", "\\\"",  "\"\"",
    };
    // A fixed seed, so a failure can be repeated.
    std::mt19937 rng(56);
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        for (int n = length(rng); n > 0; --n) text += kPieces[pick(rng)];
        ExpectSameAsReference(text, text);
    }
}

}  // namespace
