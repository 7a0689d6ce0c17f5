// Reading helpers that the single-file split and both translations share.
#pragma once

#include <functional>
#include <string>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

namespace shadertext
{

// Calls each(name, body) for every block of a ZLSL text in order (String::GetNextCodeBlock).
// False, with the reason in *error, when the text is longer than Shader::kMaxShaderSource (no
// block is read then) or when it ends inside a block or has a "{" without a name (the blocks
// before it are read).
bool ReadBlocks(String& text, std::function<void(String& name, String& body)> const& each,
                String* error);

// The blocks of a stage source, by kind; a later block of a kind replaces an earlier one,
// function blocks (header and unsplit body) accumulate in order.
struct StageBlocks
{
    Array<String> mGlobals, mInputs, mVaryings, mMains, mHeaders, mBodies;
    String mPixelFormat = "";
};

// Reads a stage source (without "#ZLSL") into its blocks. With readsFormat, as the GLSL
// translation reads, "info" is skipped and "pixelformat" gives the pixel format; without it
// both are function blocks. The result and error are ReadBlocks'.
bool ReadStageBlocks(String& source, bool readsFormat, StageBlocks& blocks, String* error);

// Appends "statement;\n" for each statement after fix.
void AppendStatements(std::string& out, Array<String>& statements,
                      std::function<void(String&)> const& fix);

// Appends each function block: its header after fix, then its body's statements in braces.
void AppendFunctions(std::string& out, StageBlocks& blocks,
                     std::function<void(String&)> const& fix);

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
