// The HLSL translation: whole texts, registers, semantics and substitutions as tables.
#include <gtest/gtest.h>

#include <string>

#include "shader_test_sources.h"
#include "shader_test_support.h"

namespace
{

// Whole texts are compared, so a changed blank, line break or declaration order fails here. The
// vertex stage collects its results in a _VERTEX, while the pixel stage receives the same varyings
// as parameters.
TEST(ShaderHLSL, TheSpriteShaderTranslatesToTheseTexts)
{
    Shader shader;
    ExpectSpriteShaderTexts(shader, true,
                            {
                                // both stages open with the globals
                                "float4x4 combo : register(c0);\n"
                                "float4 tint : register(c4);\n"
                                "sampler tex;\n"
                                "static const float k=2.0;\n",
                                // the vertex stage
                                "struct _VERTEX\n"
                                "{\n"
                                "float4 pos : POSITION;\n"
                                "float2 tc : TEXCOORD0;\n"
                                "float4 col : COLOR0;\n"
                                "};\n"
                                "_VERTEX main(in float4 pos : POSITION,in float2 tc : TEXCOORD0,"
                                "in float4 col : COLOR0)\n"
                                "{\n"
                                "_VERTEX vertex;\n"
                                "vertex.pos = mul(pos, combo);\n"
                                "vertex.tc = tc;\n"
                                "vertex.col = col * tint;\n"
                                "return vertex;\n"
                                "}\n",
                                // the pixel stage
                                "float4 main(in float4 pos : POSITION,in float2 tc : TEXCOORD0,"
                                "in float4 col : COLOR0): COLOR0\n"
                                "{\n"
                                "float4 pixel;\n"
                                "pixel = tex2D(tex, tc) * col * k;\n"
                                "return pixel;\n"
                                "}\n",
                            });
    // Each built-in sets its own bit in the stage's mask: 0x10 for the combined matrix, 0x800 for
    // the colour. The sampler and the constant k set none.
    EXPECT_EQ(shader.mRegisters[0].mMask, 0x10 | 0x800);
    // The slot holds the first constant register: combo fills c0 to c3, so tint lands at c4.
    EXPECT_EQ(shader.mRegisters[1].mSlots[kBuiltinColor], 4);
    // The formats come from the input block, which goes to the vertex stage alone, so translating
    // the pixel stage too leaves three. ASSERT stops on a shorter list before index 2 is read.
    ASSERT_EQ(shader.mVertexFormats.Size(), 3);
    EXPECT_STREQ(shader.mVertexFormats[2], "rgba");
}

// An empty source must still yield a complete entry point: the result is declared and returned
// with nothing assigned in between.
TEST(ShaderHLSL, EmptyStagesStillHaveTheirMain)
{
    Shader shader;
    // The vertex stage declares _VERTEX even without varyings, since its main returns one.
    EXPECT_EQ(TranslateStage(shader, "", 0, true),
              "struct _VERTEX\n{\n};\n_VERTEX main()\n{\n_VERTEX vertex;\nreturn vertex;\n}\n");
    EXPECT_EQ(TranslateStage(shader, "", 1, true),
              "float4 main(): COLOR0\n{\nfloat4 pixel;\nreturn pixel;\n}\n");
}

TEST(ShaderHLSL, GlobalsTakeConstantRegistersFromC0)
{
    Shader shader;
    std::string text = TranslateStage(
        shader, "global { worldmatrix W; float4 a; sampler s; float b; float c=1.0; xyz; }", 0,
        true);
    // Cutting at "struct" leaves just the globals. The last line has two blanks because the name
    // between them is empty.
    EXPECT_EQ(text.substr(0, text.find("struct")),
              "float4x4 W : register(c0);\n"
              "float4 a : register(c4);\n"
              "sampler s;\n"
              "float b : register(c5);\n"
              "static const float c=1.0;\n"
              "float4  : register(c6);\n");
    // A running counter gives these numbers. W takes four registers, so a is 4. The sampler
    // records 5 without using it, so b gets 5 too. c=1.0 becomes a static const that records 6
    // without using it, which leaves c6 for the nameless float4.
    int const registers[] = {0, 4, 5, 5, 6, 6};
    ASSERT_EQ(shader.mVariables.GetCount(), 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(shader.mVariables[i]->mRegister, registers[i]) << i;
    // The initialiser stays part of the recorded name.
    EXPECT_STREQ(shader.mVariables[4]->mName.c(), "c=1.0");
    EXPECT_EQ(shader.mRegisters[0].mMask, 0x1);
    EXPECT_EQ(shader.mRegisters[0].mSlots[kBuiltinWorldMatrix], 0);
}

TEST(ShaderHLSL, SemanticsAndTheirNumbers)
{
    Shader shader;
    // uv a takes TEXCOORD0 and moves the counter to 1. The plain float2 b is written with the
    // current number but does not advance it, so uv c gets 1 as well. Colours are counted
    // separately, and NORMAL has no number.
    std::string vertex = TranslateStage(
        shader, "vertex { uv a; float2 b; uv c; color d; color e; depth z; normal n; }", 0, true);
    EXPECT_NE(vertex.find("struct _VERTEX\n{\n"
                          "float2 a : TEXCOORD0;\n"
                          "float2 b  : TEXCOORD1;\n"
                          "float2 c : TEXCOORD1;\n"
                          "float4 d : COLOR0;\n"
                          "float4 e : COLOR1;\n"
                          "float z : DEPTH0;\n"
                          "float4 n : NORMAL;\n"
                          "};\n"),
              std::string::npos)
        << vertex;
    // The pixel stage numbers its parameters the same way, without the leading blank.
    std::string pixel = TranslateStage(shader, "vertex { uv a; float2 b; uv c; }", 1, true);
    // uv a is TEXCOORD0 again although the same Shader has just numbered a vertex stage, so the
    // numbering starts over with the translation.
    EXPECT_NE(pixel.find("float4 main(in float2 a : TEXCOORD0,in float2 b : TEXCOORD1,"
                         "in float2 c : TEXCOORD1): COLOR0\n"),
              std::string::npos)
        << pixel;
    // Vertex-stage parameters take only their own semantics and give the vertex layout.
    Shader inputs;
    // As a vertex-stage input, the float2 q gets no semantic, unlike the varying b above; that
    // leaves the blank before its comma.
    std::string withInputs = TranslateStage(inputs, "input { xyz p; float2 q; rgba0 c; }", 0, true);
    EXPECT_NE(withInputs.find("_VERTEX main(in float4 p : POSITION,in float2 q ,"
                              "in float4 c : COLOR0)\n"),
              std::string::npos)
        << withInputs;
    // An input without a semantic is listed too, as "?", so positions in the list keep matching
    // the parameters.
    ASSERT_EQ(inputs.mVertexFormats.Size(), 3);
    EXPECT_STREQ(inputs.mVertexFormats[1], "?");
}

TEST(ShaderHLSL, SubstitutionsDependOnTheStage)
{
    struct Row
    {
        int stage;
        char const* in;
        char const* out;
    };
    // In stage 0 "vertex." names the struct being filled and has to stay; in stage 1 the varyings
    // are parameters and lose the prefix. "mix(" and "discard" are matched as text, not as whole
    // words, so "mymix(" turns into "mylerp(".
    Row const rows[] = {
        {0, "output.a = vertex.b + input.c + global.d", "output.a = vertex.b + c + d"},
        {1, "output.a = vertex.b + input.c + global.d", "output_a = b + c + d"},
        {1, "c = mix(a, b, t); c = mymix(a)", "c = lerp(a, b, t); c = mylerp(a)"},
        {1, "if (x) discard; nodiscarding = 1", "if (x) clip(-1); noclip(-1)ing = 1"},
        {1, "float2 p = pixel.pos2D", "float2 p = pixel.pos2D"},
    };
    for (Row const& row : rows)
    {
        Shader shader;
        // FixHLSLCodeBlock is called directly, without a translation that would set the stage, so
        // the test sets mStage itself and passes the matching flag.
        shader.mStage = static_cast<unsigned char>(row.stage);
        String code(row.in);
        shader.FixHLSLCodeBlock(code, row.stage != 0);
        EXPECT_STREQ(code.c(), row.out) << row.in;
    }
}

TEST(ShaderHLSL, BlocksByNameAndFunctions)
{
    Shader shader;
    // Of the two global blocks the last one counts, so b starts at c0 and a is not declared. The
    // info and pixelformat blocks pass through under their names, and a last statement without a
    // semicolon gets one: "16" becomes "16;".
    std::string text = TranslateStage(
        shader,
        "global { float a; } global { float b; } info { x } pixelformat { 16 } "
        "float4 Twice(float4 v) { return mix(v, v, 0.5) * 2.0; } main() { pixel = Twice(a); }",
        1, true);
    // Function bodies are rewritten too: "mix(" becomes "lerp(" inside Twice.
    EXPECT_EQ(text,
              "float b : register(c0);\n"
              "info\n{\nx;\n}\n"
              "pixelformat\n{\n16;\n}\n"
              "float4 Twice(float4 v)\n{\nreturn lerp(v, v, 0.5) * 2.0;\n}\n"
              "float4 main(): COLOR0\n{\nfloat4 pixel;\npixel = Twice(a);\nreturn pixel;\n}\n");
}

TEST(ShaderHLSL, TranslatingAgainRegistersAgain)
{
    Shader shader;
    char const* source = "global { gG.color c; } input { xyz p; }";
    TranslateStage(shader, source, 0, true);
    // This source has no varying colour to count, so the 0 expected at the end can only come from
    // a reset during the second translation.
    shader.mColorSemantic = 7;
    TranslateStage(shader, source, 0, true);
    // Variables and formats are appended, one of each per run, so two runs give two. The mask is a
    // set of bits, and setting 0x800 twice leaves it unchanged.
    EXPECT_EQ(shader.mVariables.GetCount(), 2);
    EXPECT_EQ(shader.mVertexFormats.Size(), 2);
    EXPECT_EQ(shader.mRegisters[0].mMask, 0x800);
    EXPECT_EQ(shader.mColorSemantic, 0);
}

TEST(ShaderHLSL, TypeWordsAndSemanticClauses)
{
    struct Row
    {
        char const* word;
        char const* type;
        char const* semantic;  // from fresh counters
        // Constant registers taken: 4 for a matrix word, 0 for a sampler.
        int size;
    };
    Row const rows[] = {
        {"matrix", "float4x4", "", 4},
        {"worldviewmatrix", "float4x4", "", 4},
        {"xyz", "float4", ": POSITION", 1},
        {"normal", "float4", ": NORMAL", 1},
        {"rgba", "float4", ": COLOR0", 1},
        {"rgba0", "float4", ": COLOR0", 1},
        {"color", "float4", ": COLOR0", 1},
        {"xy", "float2", "", 1},
        {"uv", "float2", ": TEXCOORD0", 1},
        {"screenpos", "float2", ": VPOS", 1},
        {"point", "float2", "", 1},
        {"tangent", "float3", ": TANGENT", 1},
        {"binormal", "float3", ": BINORMAL", 1},
        {"vector", "float3", "", 1},
        {"depth", "float", ": DEPTH0", 1},
        {"z_out", "float", ": DEPTH0", 1},
        {"gG.color", "float4", "", 1},
        {"gG.saturation", "float", "", 1},
        {"gG.shaderdata1", "float4", "", 1},
        {"gG.lookat", "float3", "", 1},
        {"gG.flags", "int", "", 1},
        {"sampler", "sampler", "", 0},
        {"float3x3", "float3x3", "", 1},
    };
    for (Row const& row : rows)
    {
        // The semantic counters live in the Shader, so a new one per row keeps uv at TEXCOORD0
        // wherever it stands in the table.
        Shader shader;
        String type(row.word);
        Shader::FixHLSLType(type);
        EXPECT_STREQ(type.c(), row.type) << row.word;
        EXPECT_EQ(Shader::GetHLSLTypeSize(type), row.size) << row.word;
        // The semantic needs the original word, since the translated "float4" no longer tells xyz
        // from color.
        EXPECT_STREQ(shader.GetHLSLTypeSuffix(String(row.word)).c(), row.semantic) << row.word;
    }
    // Texture coordinates and colours have separate counters: the second uv is TEXCOORD1 while the
    // first colour is still COLOR0.
    Shader counted;
    counted.GetHLSLTypeSuffix(String("uv"));
    EXPECT_STREQ(counted.GetHLSLTypeSuffix(String("uv")).c(), ": TEXCOORD1");
    EXPECT_STREQ(counted.GetHLSLTypeSuffix(String("color")).c(), ": COLOR0");
}

}  // namespace
