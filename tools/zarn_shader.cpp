// Shader: the object, the built-in table, the single-file split, loading, binding and uploading
// the built-ins, global lookup, drawing through the program, and the model stream reader.
#include "tools/zarn_shader.h"

#include <cstring>
#include <string>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/zarn_sprite.h"
#include "tools/internal/zarn_shader_text.h"

using namespace shadertext;

// The built-in globals in slot order; "gG.shaderdata" and "gG.shaderdata0" share a slot.
ShaderBuiltinInfo const kShaderBuiltins[] = {
    {"worldmatrix", kBuiltinWorldMatrix, "mat4", "float4x4"},
    {"viewmatrix", kBuiltinViewMatrix, "mat4", "float4x4"},
    {"projectionmatrix", kBuiltinProjectionMatrix, "mat4", "float4x4"},
    {"worldmatrixn", kBuiltinWorldMatrixN, "mat4", "float4x4"},
    {"viewmatrixn", kBuiltinViewMatrixN, "mat4", "float4x4"},
    {"projectionmatrixn", kBuiltinProjectionMatrixN, "mat4", "float4x4"},
    {"combomatrix", kBuiltinComboMatrix, "mat4", "float4x4"},
    {"billboardmatrix", kBuiltinBillboardMatrix, "mat4", "float4x4"},
    {"worldviewmatrix", kBuiltinWorldViewMatrix, "mat4", "float4x4"},
    {"gG.color", kBuiltinColor, "vec4", "float4"},
    {"gG.zbias", kBuiltinZBias, "float", "float"},
    {"gG.alphathreshold", kBuiltinAlphaThreshold, "float", "float"},
    {"gG.shaderdata", kBuiltinShaderData0, "vec4", "float4"},
    {"gG.shaderdata0", kBuiltinShaderData0, "vec4", "float4"},
    {"gG.shaderdata1", kBuiltinShaderData1, "vec4", "float4"},
    {"gG.shaderdata2", kBuiltinShaderData2, "vec4", "float4"},
    {"gG.lookat", kBuiltinLookAt, "vec3", "float3"},
    {"gG.time", kBuiltinTime, "float", "float"},
    {"gG.resolution", kBuiltinResolution, "vec4", "float4"},
    {"gG.flags", kBuiltinFlags, "int", "int"},
    {"gG.saturation", kBuiltinSaturation, "float", "float"},
};
int const kShaderBuiltinRows =
    static_cast<int>(sizeof(kShaderBuiltins) / sizeof(kShaderBuiltins[0]));

ShaderBuiltinInfo const* FindShaderBuiltin(String const& word)
{
    for (ShaderBuiltinInfo const& row : kShaderBuiltins)
        if (word == row.mWord) return &row;
    return nullptr;
}

// Shared reading helpers
// ---------------------------------------------------------------------------------------------

namespace shadertext
{

bool ReadBlocks(String& text, std::function<void(String& name, String& body)> const& each,
                String* error)
{
    if (text.Len() > Shader::kMaxShaderSource)
    {
        if (error)
            *error = Sprintf("shader source of %d bytes is longer than %d", text.Len(),
                             Shader::kMaxShaderSource);
        return false;
    }
    int after = 0;  // where the last complete block ended
    String name;
    String body;
    for (bool more = text.GetCodeBlock(name, body); more; more = text.GetNextCodeBlock(name, body))
    {
        after = static_cast<int>(text.TokenCursor() - text.c());
        each(name, body);
    }
    if (std::memchr(text.c() + after, '{', static_cast<size_t>(text.Len() - after)))
    {
        if (error) *error = "shader source ends inside a block or has a block without a name";
        return false;
    }
    return true;
}

bool ReadStageBlocks(String& source, bool readsFormat, StageBlocks& blocks, String* error)
{
    return ReadBlocks(
        source,
        [&](String& name, String& body) {
            if (name == "global")
                body.TokenizeCode(';', blocks.mGlobals);
            else if (readsFormat && name == "info")
                return;
            else if (readsFormat && name == "pixelformat")
                blocks.mPixelFormat = body;
            else if (name == "input")
                body.TokenizeCode(';', blocks.mInputs);
            else if (name == "vertex")
                body.TokenizeCode(';', blocks.mVaryings);
            else if (Starts(name, "main"))
                body.TokenizeCode(';', blocks.mMains);
            else
            {
                blocks.mHeaders.Add(name);
                blocks.mBodies.Add(body);
            }
        },
        error);
}

void AppendStatements(std::string& out, Array<String>& statements,
                      std::function<void(String&)> const& fix)
{
    for (String& statement : statements)
    {
        fix(statement);
        out.append(Text(statement)).append(";\n");
    }
}

void AppendFunctions(std::string& out, StageBlocks& blocks, std::function<void(String&)> const& fix)
{
    for (int i = 0; i < blocks.mHeaders.Size(); i++)
    {
        String header = blocks.mHeaders[i];
        fix(header);
        out.append(Text(header)).append("\n{\n");
        Array<String> statements;
        blocks.mBodies[i].TokenizeCode(';', statements);
        AppendStatements(out, statements, fix);
        out += "}\n";
    }
}

void SplitDeclaration(String const& entry, String& type, String& name)
{
    int blank = entry.Find(' ', 0);
    type = blank < 0 ? entry : entry.GetSubString(0, blank);
    name = entry.GetSegmentAfter(' ');
    type.c();
    name.c();
}

}  // namespace shadertext

namespace
{

Graphics* TheGraphics()
{
    return gGraphicsPtr;
}

// The single-file source's block kinds whose last block counts.
enum SingleFileBlock
{
    kGlobal,
    kInput,
    kVertex,
    kVSMain,
    kPSMain,
    kSingleFileBlocks
};

}  // namespace

Shader::Shader()
{
    mVariables.SetUnique(false);
    mVariables.SetAllowNull(false);
    mVariables.SetGrowable(true);
}

// Loading
// ---------------------------------------------------------------------------------------------

bool Shader::SplitSource(String source, String& vertexSource, String& pixelSource, String* error)
{
    String parts[kSingleFileBlocks];
    for (String& part : parts) part = "";
    std::string functions;
    bool whole = ReadBlocks(
        source,
        [&](String& name, String& body) {
            if (name == "global")
                parts[kGlobal] = body;
            else if (name == "info")
                return;
            else if (name == "input")
                parts[kInput] = body;
            else if (name == "vertex")
                parts[kVertex] = body;
            else if (Starts(name, "vsmain"))
                parts[kVSMain] = body;
            else if (Starts(name, "psmain"))
                parts[kPSMain] = body;
            else
                functions.append(Text(name)).append("{").append(Text(body)).append("}\r\n");
        },
        error);

    std::string globals = std::string("global {") + Text(parts[kGlobal]) + "}\r\n";
    std::string vertex = std::string("vertex {") + Text(parts[kVertex]) + "}\r\n";
    std::string v = "#ZLSL" + globals;
    if (parts[kInput].Len() > 0) v += std::string("input {") + Text(parts[kInput]) + "}\r\n";
    v += vertex + "main() {" + Text(parts[kVSMain]) + "}\r\n" + functions;
    std::string p =
        "#ZLSL" + globals + vertex + "main() {" + Text(parts[kPSMain]) + "}\r\n" + functions;
    vertexSource = v.c_str();
    pixelSource = p.c_str();
    return whole;
}

void Shader::Load(String source)
{
    mVertexFormats.Reset();
    Graphics* g = TheGraphics();
    if (g && g->mNoShaders) return;
    String vertexSource;
    String pixelSource;
    String error;
    if (!SplitSource(source, vertexSource, pixelSource, &error))
    {
        // A cut-off or oversized source never reaches the core: the shader stays without a
        // program, loaded, as after a failed compile.
        mSourceError = error;
        gConsole.Out("Shader not loaded: %s", error);
        mLoaded = true;
        return;
    }
    Load(vertexSource, pixelSource);
}

void Shader::Load(String vertexSource, String pixelSource)
{
    String const language = "GLSL";
    mSourceError = "";
    String* sources[2] = {&vertexSource, &pixelSource};
    for (int stage = 0; stage < 2; stage++)
    {
        String& text = *sources[stage];
        if (!text.StartsWith("#ZLSL")) continue;
        text.Delete(0, 5);
        mStage = static_cast<unsigned char>(stage);
        if (language == "HLSL")
            text = MakeHLSL(text);
        else if (language == "GLSL")
            text = MakeGLSL(text);
    }
    mLoaded = true;
    if (mSourceError.Len() > 0)
    {
        gConsole.Out("Shader not loaded: %s", mSourceError);
        mHandle = -1;
        return;
    }
    Graphics* g = TheGraphics();
    if (!g) return;
    mHandle = g->Core().CreateShader(vertexSource.c(), pixelSource.c(), mVertexFormats);
    if (mHandle < 0) return;
    for (ResolveGlobal& entry : mResolves)
    {
        int location = g->Core().GetShaderGlobalRef(mHandle, 0, entry.mName.c());
        switch (entry.mTarget)
        {
        case ResolveGlobal::kBuiltinSlot:
            mRegisters[entry.mStage].mSlots[entry.mIndex] = location;
            break;
        case ResolveGlobal::kTextureUnit:
            mTextureUnits[entry.mIndex] = static_cast<unsigned int>(location);
            break;
        case ResolveGlobal::kVariable:
            if (entry.mVariable) entry.mVariable->mRegister = location;
            break;
        }
    }
}

SmartPointer<Shader::ShaderVariable> Shader::AddShaderVariable(String name, int reg)
{
    SmartPointer<ShaderVariable> variable(new ShaderVariable);
    variable->mName = name;
    variable->mRegister = reg;
    variable->mStage = mStage;
    mVariables.Add(variable);
    return variable;
}

char const* Shader::TypeToVertexFormat(String type)
{
    static char const* const kSame[] = {"xyz", "xy",   "normal", "color",
                                        "uv",  "uint", "float",  "int"};
    for (char const* word : kSame)
        if (type == word) return word;
    if (type == "rgba" || type == "rgba0") return "rgba";
    return "?";
}

// Binding and globals
// ---------------------------------------------------------------------------------------------

void Shader::GoLive()
{
    if (!mLoaded) Load();
    mDirty = -1;
    Rehup();
    Activated();
}

void Shader::Activated()
{
    if (mOnActivate) mOnActivate(*this);
}

void Shader::Rehup()
{
    if (mRegisters[0].mMask & mDirty) Rehup(0);
    if (mRegisters[1].mMask & mDirty) Rehup(1);
    mDirty = 0;
}

void Shader::Rehup(int stage)
{
    Graphics* g = TheGraphics();
    if (!g || stage < 0 || stage > 1) return;
    GraphicsCoreLink& core = g->Core();
    core.SetShader(mHandle);
    StageRegisters& record = mRegisters[stage];
    int const m = record.mMask & mDirty;
    auto has = [m](ShaderBuiltin slot) { return (m & kShaderBuiltinBits[slot]) != 0; };
    auto matrix = [&](ShaderBuiltin slot, Matrix& value) {
        if (has(slot)) core.SetShaderGlobal_Matrix(record.mSlots[slot], &value.mData.m[0][0]);
    };
    auto floats = [&](ShaderBuiltin slot, float const* values, int count) {
        if (has(slot))
            core.SetShaderGlobal_Float(record.mSlots[slot], const_cast<float*>(values), count);
    };

    matrix(kBuiltinWorldMatrix, g->GetWorldMatrix());
    matrix(kBuiltinWorldMatrixN, g->GetWorldMatrixN());
    matrix(kBuiltinViewMatrix, g->GetViewMatrix());
    matrix(kBuiltinViewMatrixN, g->GetViewMatrixN());
    matrix(kBuiltinProjectionMatrix, g->GetProjectionMatrix());
    matrix(kBuiltinProjectionMatrixN, g->GetProjectionMatrixN());
    // The drawing interface caches the three products and recomputes them only when stale.
    if (has(kBuiltinComboMatrix)) matrix(kBuiltinComboMatrix, g->GetDrawMatrix());
    if (has(kBuiltinBillboardMatrix)) matrix(kBuiltinBillboardMatrix, g->GetBillboardMatrix());
    if (has(kBuiltinWorldViewMatrix)) matrix(kBuiltinWorldViewMatrix, g->GetWorldViewMatrix());

    Color color = g->GetEffectiveColor();
    float rgba[4] = {color.r, color.g, color.b, color.a};
    floats(kBuiltinColor, rgba, 4);
    float zbias = g->GetZBias();
    floats(kBuiltinZBias, &zbias, 1);
    floats(kBuiltinShaderData0, g->GetShaderData(0), 4);
    floats(kBuiltinShaderData1, g->GetShaderData(1), 4);
    floats(kBuiltinShaderData2, g->GetShaderData(2), 4);
    Vector look = g->GetLookAt();
    float lookAt[3] = {look.x, look.y, look.z};
    floats(kBuiltinLookAt, lookAt, 3);
    float threshold = g->GetAlphaThreshold();
    floats(kBuiltinAlphaThreshold, &threshold, 1);
    if (has(kBuiltinFlags))
    {
        int flags = g->GetFlags();
        core.SetShaderGlobal_Int(record.mSlots[kBuiltinFlags], &flags, 1);
    }
    float saturation = g->GetSaturation();
    floats(kBuiltinSaturation, &saturation, 1);

    // Time and resolution change every frame: uploaded whenever the stage declares them.
    if (record.mMask & kShaderBuiltinBits[kBuiltinTime])
    {
        float time = gAppPtr ? static_cast<float>(gAppPtr->mUpdateCount) : 0.0f;
        core.SetShaderGlobal_Float(record.mSlots[kBuiltinTime], &time, 1);
    }
    if (record.mMask & kShaderBuiltinBits[kBuiltinResolution])
    {
        IPoint size = g->IsRenderingToTexture() ? g->GetRenderTargetSize()
                                                : IPoint(g->GetPageWidth(), g->GetPageHeight());
        float resolution[4] = {static_cast<float>(size.x), static_cast<float>(size.y),
                               static_cast<float>(size.x / 2), static_cast<float>(size.y / 2)};
        core.SetShaderGlobal_Float(record.mSlots[kBuiltinResolution], resolution, 4);
    }

    if (m & kShaderSamplerBit)
        for (int i = 0; i < mTextureUnits.Size(); i++)
        {
            int unit = i;
            core.SetShaderGlobal_Int(static_cast<int>(mTextureUnits[i]), &unit, 1);
        }
}

int Shader::GetGlobalRef(String name)
{
    Graphics* g = TheGraphics();
    if (g)
    {
        for (int stage = 0; stage < 2; stage++)
        {
            int r = g->Core().GetShaderGlobalRef(mHandle, stage, name.c());
            if (r != -1) return r;
        }
    }
    for (SmartPointer<ShaderVariable>& variable : mVariables)
        if (variable->mName == name)
        {
            if (variable->mRegister != -1) return variable->mRegister;
            break;
        }
    gConsole.Out("!GetGlobalRef(\"%s\") not found!", name);
    return -1;
}

void Shader::SetGlobal(int ref, float* values, int count)
{
    if (Graphics* g = TheGraphics()) g->Core().SetShaderGlobal_Float(ref, values, count);
}

void Shader::SetGlobal(int ref, int* values, int count)
{
    if (Graphics* g = TheGraphics()) g->Core().SetShaderGlobal_Int(ref, values, count);
}

void Shader::SetGlobal(int ref, Matrix* matrix)
{
    if (Graphics* g = TheGraphics()) g->Core().SetShaderGlobal_Matrix(ref, &matrix->mData.m[0][0]);
}

void Shader::SetTexture(int texture)
{
    if (Graphics* g = TheGraphics()) g->SetTexture(texture, false);
}

void Shader::SetTexture(Sprite* sprite)
{
    SetTexture(sprite ? sprite->mTexture : -1);
}

// Drawing
// ---------------------------------------------------------------------------------------------

namespace
{

// Binds the shader when another one is bound and uploads what is dirty; the Graphics to draw
// with, or null.
Graphics* MakeCurrent(Shader& shader)
{
    Graphics* g = TheGraphics();
    if (!g) return nullptr;
    if (g->GetShader() != &shader) g->SetShader(&shader);
    if (shader.mDirty != 0) shader.Rehup();
    return g;
}

}  // namespace

void Shader::DrawShape(void* vertices, int count)
{
    if (Graphics* g = MakeCurrent(*this)) g->Core().ShaderDrawShape(mHandle, vertices, count);
}

void Shader::DrawShape(void* vertices, int count, short* indices, int indexCount)
{
    if (Graphics* g = MakeCurrent(*this))
        g->Core().ShaderDrawIndexedShape(mHandle, vertices, count, indices, indexCount);
}

void Shader::DrawShape(int shape)
{
    if (Graphics* g = MakeCurrent(*this)) g->Core().DrawShape(shape);
}

int Shader::CreateShape(void* vertices, int count, short* indices, int indexCount)
{
    if (!mLoaded) Load();
    Graphics* g = TheGraphics();
    if (!g) return -1;
    return g->Core().ShaderCreateShape(mHandle, vertices, count, indices, indexCount);
}

// Models
// ---------------------------------------------------------------------------------------------

int Shader::LoadModel(IOBuffer& buffer, Sprite* sprite, CubeT<float>* bounds, Array<Key3D>* keys)
{
    if (buffer.ReadShort() != 1) return -1;
    CubeT<float> box;
    box.x = buffer.ReadFloat();
    box.y = buffer.ReadFloat();
    box.z = buffer.ReadFloat();
    box.xsize = buffer.ReadFloat();
    box.ysize = buffer.ReadFloat();
    box.zsize = buffer.ReadFloat();
    if (bounds) *bounds = box;
    if (buffer.ReadInt() > 0)
    {
        int count = buffer.ReadInt();
        // A key takes 24 bytes: a count beyond what the stream still holds is cut to that, so a
        // damaged stream never makes the key array grow past its data.
        int left = buffer.GetLength() - buffer.GetCursor();
        int fits = left > 0 ? left / 24 : 0;
        if (count > fits) count = fits;
        Array<Key3D> scratch;
        Array<Key3D>& list = keys ? *keys : scratch;
        if (count > list.Size()) list.GuaranteeSize(count, false);
        for (int i = 0; i < count; i++)
        {
            Key3D& key = list[i];
            key.mA.x = buffer.ReadFloat();
            key.mA.y = buffer.ReadFloat();
            key.mA.z = buffer.ReadFloat();
            key.mB.x = buffer.ReadFloat();
            key.mB.y = buffer.ReadFloat();
            key.mB.z = buffer.ReadFloat();
        }
    }
    return StreamShape(buffer, sprite ? &sprite->mUV : nullptr);
}
