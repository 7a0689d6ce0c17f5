// Shader: translation of a ZLSL stage source into GLSL ES 3.00.
//
// The declarations of the "global", "input" and "vertex" blocks become uniforms, constants,
// vertex inputs and varyings; function blocks and the main statements are copied through a
// fixed list of substitutions; main unpacks the packed colour inputs, runs the statements and,
// in the vertex stage, writes the position varying to gl_Position. Where a plain declaration
// would give a program that GLSL rejects, the valid form is written: integer varyings of any
// integer type are "flat", and a two-component position is widened for gl_Position.
#include <string>

#include "engine/zarn_string_std.h"
#include "tools/internal/zarn_shader_text.h"
#include "tools/zarn_shader.h"

using namespace shadertext;

namespace
{

// FixGLSLType's table of the engine's own type words; the built-ins' words follow from their
// table (kShaderBuiltins). No word is in both.
struct TypeRow
{
    char const* mWord;
    char const* mType;
};
TypeRow const kGLSLTypes[] = {
    {"matrix", "mat4"},  {"xyz", "vec4"},          {"xy", "vec2"},        {"normal", "vec4"},
    {"rgba", "uint"},    {"rgba0", "uint"},        {"color", "vec4"},     {"uv", "vec2"},
    {"tangent", "vec3"}, {"binormal", "vec3"},     {"screenpos", "vec2"}, {"depth", "float"},
    {"z_out", "float"},  {"sampler", "sampler2D"}, {"float2", "vec2"},    {"float3", "vec3"},
    {"float4", "vec4"},  {"vector", "vec3"},       {"point", "vec2"},
};

// FixGLSLCodeBlock's substitutions before the "mul(" rewrite, in order.
struct Substitution
{
    char const* mFrom;
    char const* mTo;
};
Substitution const kGLSLSubstitutions[] = {
    {"output.", "output_"},
    {"input.", "input_"},
    {"vertex.", "vertex_"},
    {"global.", ""},
    {"pixel.zdepth", "gl_FragCoord.z"},
    {"pixel.pos2D", "gl_FragCoord.xy"},
    {"pixel.pos", "gl_FragCoord.xyz"},
    {"zdepth", "gl_FragDepth"},
    {"FLAG_RENDERTO", "1"},
    {"tex2D(", "texture("},
    {"lerp(", "mix("},
    {"frac(", "fract("},
    {"float4", "vec4"},
    {"float3", "vec3"},
    {"float2", "vec2"},
    {"matrix", "mat4"},
};

// A packed 0xAABBGGRR colour into a vec4: the lowest byte is red.
char const kColorUnpack[] =
    "=vec4(float(((%s)&0x000000FFu))/255.0f,float(((%s)&0x0000FF00u)>>8)/255.0f,"
    "float(((%s)&0x00FF0000u)>>16)/255.0f,float(((%s)&0xFF000000u)>>24)/255.0f);";

bool IsIntegerType(String const& type)
{
    static char const* const kIntegers[] = {"int",   "uint",  "ivec2", "ivec3",
                                            "ivec4", "uvec2", "uvec3", "uvec4"};
    for (char const* word : kIntegers)
        if (type.CompareS(word) == 0) return true;
    return false;
}

// The position of the next "mul(" (A to Z case ignored) at or after from, or npos.
size_t FindMul(std::string const& text, size_t from)
{
    for (size_t i = from; i + 4 <= text.size(); i++)
        if ((text[i] | 0x20) == 'm' && (text[i + 1] | 0x20) == 'u' && (text[i + 2] | 0x20) == 'l' &&
            text[i + 3] == '(')
            return i;
    return std::string::npos;
}

// Every call "mul(A, B)" becomes "(A*B)", from the left; the arguments are rewritten after the
// call that holds them. The rewritten call is never longer than the call, so it is written
// over the call's own end in the buffer and scanning goes on from inside it: the work is the
// length of the text times the nesting depth of the calls.
std::string RewriteMul(std::string buffer)
{
    std::string out;
    size_t i = 0;
    for (size_t p = FindMul(buffer, 0); p != std::string::npos; p = FindMul(buffer, i))
    {
        out.append(buffer, i, p - i);
        size_t open = p + 3;
        size_t close = std::string::npos;
        int depth = 0;
        for (size_t k = open; k < buffer.size(); k++)
        {
            if (buffer[k] == '(')
                depth++;
            else if (buffer[k] == ')' && --depth == 0)
            {
                close = k;
                break;
            }
        }
        String inner = "";
        if (close != std::string::npos)
            inner = FromStdString(buffer.substr(open + 1, close - open - 1));
        String a = inner.CGetToken(',');
        String b = inner.CGetNextToken(',');
        std::string call = std::string("(") + a.c() + "*" + b.c();
        size_t end = open + 1 + static_cast<size_t>(inner.Len());
        size_t at = p;
        if (call.size() <= end - p)
        {
            at = end - call.size();
            buffer.replace(at, call.size(), call);
        }
        else
            buffer.replace(p, end - p, call);
        out += '(';
        i = at + 1;
    }
    out.append(buffer, i, std::string::npos);
    return out;
}

}  // namespace

void Shader::FixGLSLType(String& type)
{
    if (ShaderBuiltinInfo const* builtin = FindShaderBuiltin(type))
    {
        type = builtin->mGLSL;
        return;
    }
    for (TypeRow const& row : kGLSLTypes)
        if (type == row.mWord)
        {
            type = row.mType;
            return;
        }
}

void Shader::FixGLSLCodeBlock(String& code)
{
    for (Substitution const& s : kGLSLSubstitutions) code.Replace(s.mFrom, s.mTo, 0);
    std::string text = code.c();
    if (FindMul(text, 0) == std::string::npos) return;
    code = RewriteMul(text).c_str();
}

String Shader::MakeGLSL(String source)
{
    StageBlocks blocks;
    ReadStageBlocks(source, true, blocks, &mSourceError);
    auto fix = [](String& code) { FixGLSLCodeBlock(code); };

    std::string out = "#version 300 es\nprecision mediump float;\n";
    StageRegisters& record = mRegisters[mStage];
    String type, name, word;

    // Globals: uniforms, constants, samplers and built-ins.
    Array<String> samplers;
    for (String const& entry : blocks.mGlobals)
    {
        SplitDeclaration(entry, word, name);
        type = word;
        FixGLSLType(type);
        if (name.Find('{', 0) >= 0)
        {
            // An array with an initialiser list becomes an array constructor.
            String count = name.GetBracedToken('[', ']');
            String list = name.GetBracedToken('{', '}');
            int eq = name.Find('=', 0);
            String declared = eq < 0 ? name : name.GetSubString(0, eq);
            name = Sprintf("%s=%s[%s](%s)", declared, type, count, list);
        }
        bool uniform = false;
        if (!type.StartsWith("layout"))
        {
            uniform = name.Find('=', 0) < 0;
            out += uniform ? "uniform " : "const ";
        }
        out.append(Text(type)).append(" ").append(Text(name)).append(";\n");
        SmartPointer<ShaderVariable> variable = AddShaderVariable(name, -1);
        ResolveGlobal resolve;
        resolve.mName = name;
        resolve.mStage = mStage;
        if (ShaderBuiltinInfo const* builtin = FindShaderBuiltin(word))
        {
            record.mMask |= kShaderBuiltinBits[builtin->mSlot];
            record.mSlots[builtin->mSlot] = -1;
            resolve.mTarget = ResolveGlobal::kBuiltinSlot;
            resolve.mIndex = builtin->mSlot;
            mResolves.Add(resolve);
        }
        else if (word == "sampler")
        {
            samplers.Add(name);
            record.mMask |= kShaderSamplerBit;
        }
        else if (uniform)
        {
            resolve.mTarget = ResolveGlobal::kVariable;
            resolve.mVariable = variable;
            mResolves.Add(resolve);
        }
    }

    // Samplers: sampler i reads texture unit i.
    if (mTextureUnits.Size() < samplers.Size()) mTextureUnits.GuaranteeSize(samplers.Size(), false);
    for (int i = 0; i < samplers.Size(); i++)
    {
        ResolveGlobal resolve;
        resolve.mName = samplers[i];
        resolve.mTarget = ResolveGlobal::kTextureUnit;
        resolve.mIndex = i;
        mResolves.Add(resolve);
    }

    // Vertex inputs; packed colours arrive as uint and are unpacked at the head of main.
    Array<String> packed, packedZero;
    for (int i = 0; i < blocks.mInputs.Size(); i++)
    {
        SplitDeclaration(blocks.mInputs[i], word, name);
        if (mStage == 0) mVertexFormats.Add(const_cast<char*>(TypeToVertexFormat(word)));
        type = word;
        FixGLSLType(type);
        out += Text(Sprintf("layout (location=%d) in %s input_", i, type));
        if (word == "rgba" || word == "rgba0")
        {
            out += "rgba_";
            (word == "rgba" ? packed : packedZero).Add(name);
        }
        out.append(Text(name)).append(";\n");
    }

    // Varyings between the stages.
    String positionVarying = "";
    String positionWord = "";
    char const* qualifier = mStage == 0 ? "out " : "in ";
    for (String const& entry : blocks.mVaryings)
    {
        SplitDeclaration(entry, word, name);
        type = word;
        FixGLSLType(type);
        if (IsIntegerType(type)) out += "flat ";
        out.append(qualifier)
            .append(Text(type))
            .append(" vertex_")
            .append(Text(name))
            .append(";\n");
        if (mStage == 0 && (word == "xyz" || word == "xy") && positionVarying.Len() == 0)
        {
            positionVarying = String("vertex_") + name;
            positionWord = word;
        }
    }

    if (mStage == 1)
        out += blocks.mPixelFormat == "16" ? "out uvec4 pixel;\n" : "out vec4 pixel;\n";

    AppendFunctions(out, blocks, fix);

    out += "void main()\n{\n";
    for (String const& n : packed)
    {
        String packedName = String("input_rgba_") + n;
        out.append("vec4 input_").append(Text(n));
        out += Text(Sprintf(kColorUnpack, packedName, packedName, packedName, packedName));
        out += "\n";
    }
    for (String const& n : packedZero)
    {
        String packedName = String("input_rgba_") + n;
        out +=
            Text(Sprintf("vec4 input_%s;\nif (%s==uint(0)) input_%s=vec4(0,0,0,0);\nelse input_%s",
                         n, packedName, n, n));
        out += Text(Sprintf(kColorUnpack, packedName, packedName, packedName, packedName));
        out += "\n";
    }
    AppendStatements(out, blocks.mMains, fix);
    if (positionVarying.Len() > 0)
    {
        // gl_Position is a vec4: a two-component position is placed on the plane z = 0.
        if (positionWord == "xy")
            out += Text(Sprintf("gl_Position=vec4(%s,0.0,1.0);\n", positionVarying));
        else
            out += Text(Sprintf("gl_Position=%s;\n", positionVarying));
    }
    out += "}\n";
    return FromStdString(out);
}
