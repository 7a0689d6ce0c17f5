// Reading helpers that the single-file split and both translations share.
#pragma once

#include <functional>
#include <string>

#include "engine/zarn_string.h"

namespace shadertext
{

// Calls each(name, body) for every block of a ZLSL text in order (String::GetNextCodeBlock).
// False, with the reason in *error, when the text is longer than Shader::kMaxShaderSource (no
// block is read then) or when it ends inside a block or has a "{" without a name (the blocks
// before it are read).
bool ReadBlocks(String& text, std::function<void(String& name, String& body)> const& each,
                String* error);

// A declaration "type name": the type word is the text before the first blank (the whole
// entry when it has none), the name the text after it (empty when there is none).
void SplitDeclaration(String const& entry, String& type, String& name);

// Whether a word begins with a prefix, with the word's case rule.
inline bool Starts(String const& word, char const* prefix)
{
    return word.StartsWith(prefix);
}

// The text of a String for appending to the std::string a translation builds.
inline char const* Text(String const& s)
{
    return s.c();
}

}  // namespace shadertext
