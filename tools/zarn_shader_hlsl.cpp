// Shader: translation of a ZLSL stage source into HLSL.
//
// Globals get constant registers from c0 upward (four per matrix; constants "static const"
// without one); the vertex stage's varyings become the members of the structure _VERTEX that
// its main fills and returns, with semantics numbered by the shader's three counters; the
// pixel stage's main takes the same varyings as parameters and returns the colour. Statement
// text goes through a short list of substitutions. The vertex stage always declares _VERTEX,
// empty when it has no varyings, since its main returns one.
#include <algorithm>
#include <string>

#include "engine/zarn_string_std.h"
#include "tools/internal/zarn_shader_text.h"
#include "tools/zarn_shader.h"

using namespace shadertext;

namespace
{

// FixHLSLType's table of the engine's own type words; the built-ins' words follow from their
// table (kShaderBuiltins).
struct ShaderHlslTypeRow
{
    char const* mWord;
    char const* mType;
};
ShaderHlslTypeRow const kHLSLTypes[] = {
    {"matrix", "float4x4"},  {"xyz", "float4"},   {"normal", "float4"},  {"rgba", "float4"},
    {"rgba0", "float4"},     {"color", "float4"}, {"xy", "float2"},      {"uv", "float2"},
    {"screenpos", "float2"}, {"point", "float2"}, {"tangent", "float3"}, {"binormal", "float3"},
    {"vector", "float3"},    {"depth", "float"},  {"z_out", "float"},
};

// GetHLSLTypeSuffix's table: a fixed clause, or a numbered one with a counter.
enum Counter
{
    kNoCounter,
    kColorCounter,
    kTexcoordCounter,
    kDepthCounter
};
struct SemanticRow
{
    char const* mWord;
    char const* mClause;
    Counter mCounter;
};
SemanticRow const kSemantics[] = {
    {"xyz", ": POSITION", kNoCounter},        {"rgba", ": COLOR%d", kColorCounter},
    {"rgba0", ": COLOR%d", kColorCounter},    {"color", ": COLOR%d", kColorCounter},
    {"uv", ": TEXCOORD%d", kTexcoordCounter}, {"normal", ": NORMAL", kNoCounter},
    {"tangent", ": TANGENT", kNoCounter},     {"binormal", ": BINORMAL", kNoCounter},
    {"screenpos", ": VPOS", kNoCounter},      {"depth", ": DEPTH%d", kDepthCounter},
    {"z_out", ": DEPTH%d", kDepthCounter},
};

// An explicit texture coordinate raises the automatic number above its first digit.
void NoteTexcoord(String const& semantic, int& next)
{
    if (semantic.CompareS(": TEXCOORD", 10) != 0) return;
    int digit = semantic.Len() > 10 ? semantic.c()[10] : 0;
    next = std::max(next, digit - '/');
}

}  // namespace

void Shader::FixHLSLType(String& type)
{
    if (ShaderBuiltinInfo const* builtin = FindShaderBuiltin(type))
    {
        type = builtin->mHLSL;
        return;
    }
    for (ShaderHlslTypeRow const& row : kHLSLTypes)
        if (type == row.mWord)
        {
            type = row.mType;
            return;
        }
}

String Shader::GetHLSLTypeSuffix(String type)
{
    for (SemanticRow const& row : kSemantics)
    {
        if (!(type == row.mWord)) continue;
        int* counters[] = {nullptr, &mColorSemantic, &mTexcoordSemantic, &mDepthSemantic};
        int* counter = counters[row.mCounter];
        if (!counter) return String(row.mClause);
        return Sprintf(row.mClause, (*counter)++);
    }
    return String("");
}

int Shader::GetHLSLTypeSize(String& type)
{
    if (type.CompareS("float4x4") == 0) return 4;
    if (type.CompareS("sampler") == 0) return 0;
    return 1;
}

void Shader::FixHLSLCodeBlock(String& code, bool pixelOutput)
{
    if (pixelOutput) code.Replace("output.", "output_", 0);
    code.Replace("input.", "", 0);
    if (mStage == 1) code.Replace("vertex.", "", 0);
    code.Replace("global.", "", 0);
    code.Replace("mix(", "lerp(", 0);
    code.Replace("discard", "clip(-1)", 0);
}

String Shader::MakeHLSL(String source)
{
    StageBlocks blocks;
    ReadStageBlocks(source, false, blocks, &mSourceError);

    std::string out;
    bool const pixel = mStage != 0;
    auto fix = [this, pixel](String& code) { FixHLSLCodeBlock(code, pixel); };
    StageRegisters& record = mRegisters[mStage];
    String type, name, word;

    // Globals with their constant registers.
    int reg = 0;
    for (String const& entry : blocks.mGlobals)
    {
        SplitDeclaration(entry, word, name);
        type = word;
        FixHLSLType(type);
        int size = GetHLSLTypeSize(type);
        if (name.Find('=', 0) >= 0)
        {
            size = 0;
            out += "static const ";
        }
        out.append(Text(type)).append(" ").append(Text(name));
        if (size != 0) out += Text(Sprintf(" : register(c%d)", reg));
        out += ";\n";
        AddShaderVariable(name, reg);
        if (ShaderBuiltinInfo const* builtin = FindShaderBuiltin(word))
        {
            record.mMask |= kShaderBuiltinBits[builtin->mSlot];
            record.mSlots[builtin->mSlot] = reg;
        }
        reg += size;
    }

    mColorSemantic = mTexcoordSemantic = mDepthSemantic = 0;

    // The vertex stage's output structure.
    if (!pixel)
    {
        out += "struct _VERTEX\n{\n";
        int next = 0;
        for (String const& entry : blocks.mVaryings)
        {
            SplitDeclaration(entry, word, name);
            String semantic = GetHLSLTypeSuffix(word);
            NoteTexcoord(semantic, next);
            if (semantic.Len() == 0) semantic = Sprintf(" : TEXCOORD%d", next++);
            type = word;
            FixHLSLType(type);
            out.append(Text(type)).append(" ").append(Text(name)).append(" ");
            out.append(Text(semantic)).append(";\n");
        }
        out += "};\n";
    }

    AppendFunctions(out, blocks, fix);

    mColorSemantic = mTexcoordSemantic = mDepthSemantic = 0;

    // main: the vertex stage takes the inputs and returns _VERTEX, the pixel stage takes the
    // varyings and returns the colour.
    out += pixel ? "float4 main(" : "_VERTEX main(";
    Array<String>& parameters = pixel ? blocks.mVaryings : blocks.mInputs;
    int next = 0;
    for (int i = 0; i < parameters.Size(); i++)
    {
        if (i > 0) out += ",";
        SplitDeclaration(parameters[i], word, name);
        String semantic = GetHLSLTypeSuffix(word);
        if (pixel)
        {
            NoteTexcoord(semantic, next);
            if (semantic.Len() == 0) semantic = Sprintf(": TEXCOORD%d", next++);
        }
        else
            mVertexFormats.Add(const_cast<char*>(TypeToVertexFormat(word)));
        type = word;
        FixHLSLType(type);
        out.append("in ").append(Text(type)).append(" ").append(Text(name)).append(" ");
        out.append(Text(semantic));
    }
    out += pixel ? "): COLOR0\n{\nfloat4 pixel;\n" : ")\n{\n_VERTEX vertex;\n";
    AppendStatements(out, blocks.mMains, fix);
    out += pixel ? "return pixel;\n}\n" : "return vertex;\n}\n";
    return FromStdString(out);
}
