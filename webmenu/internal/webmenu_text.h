// Helpers of the bridge's commands: reading a command's arguments and writing values for the
// page.
//
// The page's replies and events are JavaScript object literals, written by PageObject and
// PageList: bare keys, data texts through JsonQuote (always valid UTF-8), fixed words in single
// quotes, numbers as decimal integers or fixed-point texts.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/zarn_json.h"
#include "engine/zarn_string_std.h"

namespace webmenu
{
// The text of args.key: a string's content, a number as written, "true"/"false", "" for null,
// a missing member or an object or array.
inline std::string ArgText(Json const& args, char const* key)
{
    return std::string(args[key].Text());
}

// The argument's text read as a decimal integer like strtoll (0 when missing).
inline long long ArgNumber(Json const& args, char const* key)
{
    return args[key].ToInteger();
}

// True only when the argument's text is exactly "true".
inline bool ArgTrue(Json const& args, char const* key)
{
    return args[key].Text() == "true";
}

// A data text for the page: JSON string literal, always valid UTF-8.
inline std::string Quote(String const& s)
{
    return JsonQuote(ToStdString(s));
}

inline std::string Bool(bool b)
{
    return b ? "true" : "false";
}

// One object literal for the page, written member by member in call order:
//   PageObject().Number("id", 7).Bool("won", true).Text("name", name).Done()
// gives {id:7,won:true,name:"..."}.
class PageObject
{
public:
    PageObject& Number(std::string_view key, long long value)
    {
        return Value(key, std::to_string(value));
    }
    // value with exactly decimals digits after the point ("C" locale).
    PageObject& Fixed(std::string_view key, double value, int decimals)
    {
        return Value(key, JsonFormatFixed(value, decimals));
    }
    PageObject& Bool(std::string_view key, bool value)
    {
        return Value(key, value ? "true" : "false");
    }
    // A data text: a JSON string literal.
    PageObject& Text(std::string_view key, std::string const& text)
    {
        return Value(key, JsonQuote(text));
    }
    PageObject& Text(std::string_view key, String const& text) { return Value(key, Quote(text)); }
    PageObject& Text(std::string_view key, char const* text)
    {
        return Text(key, std::string(text));
    }
    // A fixed word of the protocol, in single quotes ('paused'); never data.
    PageObject& Word(std::string_view key, std::string_view word)
    {
        return Value(key, "'" + std::string(word) + "'");
    }
    // A value already written for the page (an object, a list, null).
    PageObject& Value(std::string_view key, std::string const& literal)
    {
        out_ += out_.size() > 1 ? "," : "";
        out_.append(key);
        out_ += ':';
        out_ += literal;
        return *this;
    }
    std::string Done() const { return out_ + "}"; }

private:
    std::string out_ = "{";
};

// One list literal for the page: [a,b,...] of values already written.
class PageList
{
public:
    PageList& Add(std::string const& literal)
    {
        out_ += out_.size() > 1 ? "," : "";
        out_ += literal;
        return *this;
    }
    std::string Done() const { return out_ + "]"; }

private:
    std::string out_ = "[";
};

// Whether a level name from the page may reach a path (see WebMenuLevelNameOK); checked on
// the whole text, so a zero byte cannot hide what follows it.
bool LevelNameOK(std::string const& name);
}  // namespace webmenu
