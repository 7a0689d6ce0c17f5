// The level-name check and JSON written back from a parsed tree.
#include <cstring>

#include "engine/zarn_json.h"
#include "webmenu/internal/webmenu_text.h"
#include "webmenu/webmenu_bridge.h"

namespace
{
// A number token of the JSON grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string const& t)
{
    size_t i = 0, n = t.size();
    auto digits = [&]() {
        size_t start = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < n && t[i] == '-')
        ++i;
    if (i < n && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.')
    {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

void Write(Json const& v, std::string& out)
{
    switch (v.type)
    {
    case Json::kBoolean:
        out += v.text == "true" ? "true" : "false";
        break;
    case Json::kNumber:
        out += IsJsonNumber(v.text) ? v.text : std::string("null");
        break;
    case Json::kString:
        out += JsonQuote(v.text);
        break;
    case Json::kArray:
        out += '[';
        for (size_t i = 0; i < v.items.size(); ++i)
        {
            if (i)
                out += ',';
            Write(v.items[i], out);
        }
        out += ']';
        break;
    case Json::kObject:
        out += '{';
        for (size_t i = 0; i < v.items.size(); ++i)
        {
            if (i)
                out += ',';
            out += JsonQuote(i < v.keys.size() ? v.keys[i] : std::string());
            out += ':';
            Write(v.items[i], out);
        }
        out += '}';
        break;
    default:
        out += "null";
        break;
    }
}
}  // namespace

bool webmenu::LevelNameOK(std::string const& name)
{
    if (name.empty() || name.size() > 200 || name[0] == '.')
        return false;
    if (name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
    {
        if (c < 32 || c == 127)
            return false;
        if (strchr("/\\:*?\"<>|", c))
            return false;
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
