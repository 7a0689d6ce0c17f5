// libFuzzer target: the JSON reader, JsonQuote and the number readers.
// Any input must parse or fail cleanly (leaving null), a parsed tree must be well formed and
// copy whole, and JsonQuote must always give valid UTF-8 that reads back as a string.

#include "engine/zarn_json.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

int CheckTree(const Json& v)
{
    FUZZ_CHECK(v.type >= Json::kNull && v.type <= Json::kObject);
    if (v.type == Json::kObject) FUZZ_CHECK(v.Keys().size() == v.Items().size());
    if (v.type != Json::kObject) FUZZ_CHECK(v.Keys().empty());
    if (v.type != Json::kArray && v.type != Json::kObject) FUZZ_CHECK(v.Items().empty());
    if (v.type == Json::kNull) FUZZ_CHECK(v.Text().empty());
    int depth = 0;
    for (size_t i = 0; i < v.Items().size(); ++i)
    {
        const int d = CheckTree(v.Items()[i]) + 1;
        if (d > depth) depth = d;
        FUZZ_CHECK(&v[static_cast<unsigned long>(i)] == &v.Items()[i]);
    }
    for (std::string_view key : v.Keys()) (void)v[std::string(key).c_str()];
    return depth;
}

bool SameTree(const Json& a, const Json& b)
{
    if (a.type != b.type || a.Text() != b.Text() || a.Items().size() != b.Items().size())
        return false;
    if (a.Keys().size() != b.Keys().size()) return false;
    for (size_t i = 0; i < a.Keys().size(); ++i)
    {
        if (a.Keys()[i] != b.Keys()[i]) return false;
    }
    for (size_t i = 0; i < a.Items().size(); ++i)
    {
        if (!SameTree(a.Items()[i], b.Items()[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    Json value;
    if (ParseJson(text, value))
    {
        FUZZ_CHECK(CheckTree(value) <= kJsonMaxDepth + 1);
        // A copy of the tree, or of a member, is the same tree in storage of its own.
        const Json copy = value;
        FUZZ_CHECK(SameTree(copy, value));
        if (!value.Items().empty())
        {
            const Json member = value.Items().back();
            FUZZ_CHECK(SameTree(member, value.Items().back()));
        }
    }
    else
    {
        FUZZ_CHECK(value.IsNull());
    }

    // The cursor form must stop inside the text.
    const char* p = text.c_str();
    Json single;
    ParseValue(p, single, 0);
    FUZZ_CHECK(p >= text.c_str() && p <= text.c_str() + text.size());

    const std::string quoted = JsonQuote(text);
    FUZZ_CHECK(IsStrictUtf8(quoted));
    Json back;
    FUZZ_CHECK(ParseJson(quoted, back));
    FUZZ_CHECK(back.type == Json::kString);
    if (IsStrictUtf8(text)) FUZZ_CHECK(back.Text() == text);

    (void)JsonTextToDouble(text);
    (void)JsonTextToInteger(text);
    return 0;
}
