// Shader: a program of the graphics core with a vertex and a pixel stage, and the bookkeeping
// that lets the drawing interface feed it the engine's built-in values each time it is bound.
//
// Sources are either text of the core's own shading language, handed over unchanged, or text of
// the engine's shader language (ZLSL), made of blocks "name { body }":
//   - a stage source begins with "#ZLSL" and holds "global", "input", "vertex", a block whose
//     name begins with "main", "info", "pixelformat" and function blocks (the name is the
//     function's header); Load(vertex, pixel) translates it to GLSL (MakeGLSL) before compiling;
//     MakeHLSL is the HLSL translation, built in full though this build targets GLSL;
//   - a single-file source (Load(source)) holds "global", "info", "input", "vertex", "vsmain...",
//     "psmain..." and function blocks, and is split into the two stage sources (SplitSource).
// A global whose type word is a built-in (the table kShaderBuiltins: "worldmatrix", "gG.color",
// ...) is recorded in the stage's register record; the drawing interface marks built-ins dirty
// as their values change and Rehup uploads the dirty ones.
//
// The translations are text processors over outside files: they parse no expressions and leave
// what they do not know to the core's compiler. A source that is cut off inside a block, or one
// longer than kMaxShaderSource, is reported in mSourceError and on the console, and is not
// handed to the core.
//
// The files of this class:
//   zarn_shader.cpp        the object, the single-file split, loading, binding, globals, models
//   zarn_shader_glsl.cpp   the GLSL translation
//   zarn_shader_hlsl.cpp   the HLSL translation
#pragma once

#include <functional>

#include "engine/zarn_array.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"
#include "graphics/zarn_graphics.h"
#include "engine/zarn_cube.h"

class IOBuffer;
class Sprite;

// One key of a model stream: two vectors.
struct Key3D
{
    Vector mA;
    Vector mB;
};

// A model that a derived shader may draw; Shader itself draws none.
class Model
{
};

// One row of the built-in globals: the type word that declares it, its slot in a stage's
// register record (whose bit is kShaderBuiltinBits[slot]) and its type in each language.
struct ShaderBuiltinInfo
{
    char const* mWord;
    ShaderBuiltin mSlot;
    char const* mGLSL;
    char const* mHLSL;
};
extern ShaderBuiltinInfo const kShaderBuiltins[];
extern int const kShaderBuiltinRows;
// The row of a type word (compared ignoring the case of A to Z unless the word's case-sensitive
// flag is set), or null.
ShaderBuiltinInfo const* FindShaderBuiltin(String const& word);

class Shader : public ShaderBinding
{
public:
    // A global declared by a translated stage.
    struct ShaderVariable
    {
        // The declaration after its type word (a constant keeps its "=" and initialiser).
        String mName;
        // Location or constant register; -1 while none is known.
        int mRegister = -1;
        // The stage flag when the record was made.
        unsigned char mStage = 0;
    };

    // A name looked up after compiling and where its location goes.
    struct ResolveGlobal
    {
        enum Target : unsigned char
        {
            kBuiltinSlot,  // mRegisters[mStage].mSlots[mIndex]
            kTextureUnit,  // mTextureUnits[mIndex]
            kVariable,     // mVariable->mRegister
        };
        String mName;
        Target mTarget = kBuiltinSlot;
        int mStage = 0;
        int mIndex = 0;
        SmartPointer<ShaderVariable> mVariable;
    };

    // Longest stage or single-file source the translations take.
    static constexpr int kMaxShaderSource = 64 * 1024;

    Shader();
    ~Shader() override = default;
    Shader(Shader const&) = delete;
    Shader& operator=(Shader const&) = delete;

    // --- Virtual operations ---
    // The hook through which a shader loads itself when first needed; nothing here.
    void Load() override {}
    virtual void Customize(void* data) {}
    virtual int GetGlobalRef(String name);
    // Hand values to the bound program (this shader must be the bound one).
    virtual void SetGlobal(int ref, float* values, int count);
    virtual void SetGlobal(int ref, int* values, int count);
    virtual void SetGlobal(int ref, Matrix* matrix);
    virtual void SetTexture(int texture);
    virtual void SetTexture(Sprite* sprite);
    void DrawShape(void* vertices, int count) override;
    void DrawShape(void* vertices, int count, short* indices, int indexCount) override;
    void DrawShape(int shape) override;
    virtual void DrawModel(Model& model, Matrix* matrix) {}
    virtual int CreateShape(void* vertices, int count, short* indices, int indexCount);
    // Reading a shape from a stream is for derived shaders: -1, nothing read.
    virtual int StreamShape(IOBuffer& buffer, QuadT<ZarnPoint>* uv) { return -1; }

    // --- Loading ---
    void Load(String source);
    void Load(String vertexSource, String pixelSource);
    void DoLoad() { Load(); }
    // Splits a single-file source into its two stage sources; false (with the reason in
    // *error when given) when the source is too long or cut off inside a block.
    static bool SplitSource(String source, String& vertexSource, String& pixelSource,
                            String* error = nullptr);

    // --- Translations (a stage source without its "#ZLSL"; the stage flag names the stage) ---
    String MakeGLSL(String source);
    String MakeHLSL(String source);
    static void FixGLSLType(String& type);
    static void FixGLSLCodeBlock(String& code);
    static void FixHLSLType(String& type);
    String GetHLSLTypeSuffix(String type);
    static int GetHLSLTypeSize(String& type);
    void FixHLSLCodeBlock(String& code, bool pixelOutput);
    SmartPointer<ShaderVariable> AddShaderVariable(String name, int reg);
    static char const* TypeToVertexFormat(String type);

    // --- Binding and globals ---
    void GoLive();
    void Rehup();
    void Rehup(int stage) override;
    void Activated() override;

    // --- Models ---
    void Preload(Model& model) {}
    int LoadModel(IOBuffer& buffer, Sprite* sprite, CubeT<float>* bounds, Array<Key3D>* keys);

    // The variable list: one record per global of a translated stage, vertex stage first.
    PointerList<SmartPointer<ShaderVariable>> mVariables;
    // 0 while the vertex source is translated, 1 while the pixel source is.
    unsigned char mStage = 0;
    // Semantic numbering of the HLSL translation: colour, texture coordinate, depth.
    int mColorSemantic = 0;
    int mTexcoordSemantic = 0;
    int mDepthSemantic = 0;
    // One vertex-format name per input of the vertex stage (TypeToVertexFormat's names).
    Array<char*> mVertexFormats;
    // Location of each sampler of a GLSL-translated stage; sampler i reads texture unit i.
    Array<unsigned int> mTextureUnits;
    // Called with the shader after its built-ins were uploaded on activation; empty by default.
    std::function<void(Shader&)> mOnActivate;
    Array<ResolveGlobal> mResolves;
    // Why the last load or translation refused a source; empty when none did.
    String mSourceError;
};
