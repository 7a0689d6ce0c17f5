// The level-name check and JSON written back from a parsed tree.
#include <cstring>

#include "engine/zarn_json.h"
#include "webmenu/internal/webmenu_text.h"
#include "webmenu/webmenu_bridge.h"

namespace
{
// A number token of the JSON grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view t)
{
    size_t i = 0, n = t.size();
    // Advances the shared cursor `i` over a run of digits and returns false when there was none,
    // which is how "-", "1." and "2e+" get refused.
    auto digits = [&]() {
        size_t start = i;
        while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
        return i > start;
    };
    if (i < n && t[i] == '-') ++i;
    // A leading zero stands alone: for "012" the cursor stops at 1 of 3, so the final length test
    // refuses it.
    if (i < n && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.')
    {
        ++i;
        if (!digits()) return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == n;
}

// Appends `v` to `out` depth first, calling itself for each array item and object value.
void Write(Json const& v, std::string& out)
{
    switch (v.type)
    {
    case Json::kBoolean: out += v.Text() == "true" ? "true" : "false"; break;
    // The number's text is copied rather than converted, so "1.10" keeps its digits; a token
    // outside the grammar becomes null.
    case Json::kNumber: out += IsJsonNumber(v.Text()) ? v.Text() : std::string_view("null"); break;
    case Json::kString: out += JsonQuote(v.Text()); break;
    case Json::kArray:
        out += '[';
        for (size_t i = 0; i < v.Items().size(); ++i)
        {
            if (i) out += ',';
            Write(v.Items()[i], out);
        }
        out += ']';
        break;
    case Json::kObject:
        out += '{';
        for (size_t i = 0; i < v.Items().size(); ++i)
        {
            if (i) out += ',';
            // Keys and items are parallel lists, paired by index.
            out += JsonQuote(v.Keys()[i]);
            out += ':';
            Write(v.Items()[i], out);
        }
        out += '}';
        break;
    default: out += "null"; break;
    }
}
}  // namespace

bool webmenu::LevelNameOK(std::string const& name)
{
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    if (name.find("..") != std::string::npos) return false;
    // Unsigned, so that UTF-8 bytes from 128 up are not negative and caught by the `c < 32` test.
    for (unsigned char c : name)
    {
        if (c < 32 || c == 127) return false;
        // `strchr` would also match a zero byte, but the line before has already refused it.
        if (strchr("/\\:*?\"<>|", c)) return false;
    }
    return true;
}

bool WebMenuLevelNameOK(String const& name)
{
    return webmenu::LevelNameOK(ToStdString(name));
}

std::string WebMenuWriteJson(Json const& value)
{
    std::string out;
    Write(value, out);
    return out;
}
