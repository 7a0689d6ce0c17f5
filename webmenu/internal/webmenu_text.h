// Helpers of the bridge's commands: reading a command's arguments and writing texts for the
// page.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/zarn_json.h"
#include "engine/zarn_string.h"

namespace webmenu
{
// The text of args.key: a string's content, a number as written, "true"/"false", "" for null,
// a missing member or an object or array.
inline std::string ArgText(Json const& args, char const* key)
{
    return args[key].text;
}

// The whole file, or empty when it cannot be read (webmenu_text.cpp).
std::string ReadWhole(String const& path);

// strtoll base 10 of the argument's text (0 when missing).
inline long long ArgNumber(Json const& args, char const* key)
{
    return strtoll(args[key].text.c_str(), nullptr, 10);
}

// True only when the argument's text is exactly "true".
inline bool ArgTrue(Json const& args, char const* key)
{
    return args[key].text == "true";
}

inline std::string Str(String const& s)
{
    return std::string(s.c(), (size_t)(s.Len() > 0 ? s.Len() : 0));
}

// A data text for the page: JSON string literal, always valid UTF-8.
inline std::string Quote(String const& s)
{
    return JsonQuote(Str(s));
}

inline std::string Bool(bool b)
{
    return b ? "true" : "false";
}

// Whether a level name from the page may reach a path (see WebMenuLevelNameOK); checked on
// the whole text, so a zero byte cannot hide what follows it.
bool LevelNameOK(std::string const& name);
}  // namespace webmenu
