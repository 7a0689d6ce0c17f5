// The GLSL translation: whole texts of a test shader, then the rules one by one as tables of
// stage sources and the lines their translations must hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shader_test_sources.h"
#include "shader_test_support.h"

namespace
{

// Checks the GLSL translation at three levels: a whole shader into both stage texts, single stages
// through TranslateStage, and single strings through FixGLSLType and FixGLSLCodeBlock. Translating
// also fills the Shader object with register masks, variables, vertex formats and names to
// resolve, so some tests read those after the text. Stage 0 is the vertex stage and stage 1 the
// pixel stage, and the false passed to the translating calls selects GLSL instead of HLSL.
TEST(ShaderGLSL, TheSpriteShaderTranslatesToTheseTexts)
{
    // Declared outside the call because the records that the translation leaves in it are checked
    // after the texts.
    Shader shader;
    // The vertex colour arrives as one packed uint, so main first spreads it into a vec4 under the
    // name the shader's own code uses. A lowest byte of 0x80, for example, becomes a red of 128 /
    // 255, about 0.502. That line has to come before the translated statements, which read
    // input_col.
    ExpectSpriteShaderTexts(shader, false,
                            {
                                // both stages open with the globals
                                "#version 300 es\n"
                                "precision mediump float;\n"
                                "uniform mat4 combo;\n"
                                "uniform vec4 tint;\n"
                                "uniform sampler2D tex;\n"
                                "const float k=2.0;\n",
                                // the vertex stage
                                "layout (location=0) in vec4 input_pos;\n"
                                "layout (location=1) in vec2 input_tc;\n"
                                "layout (location=2) in uint input_rgba_col;\n"
                                "out vec4 vertex_pos;\n"
                                "out vec2 vertex_tc;\n"
                                "out vec4 vertex_col;\n"
                                "void main()\n"
                                "{\n"
                                "vec4 input_col=vec4(float(((input_rgba_col)&0x000000FFu))/255.0f,"
                                "float(((input_rgba_col)&0x0000FF00u)>>8)/255.0f,"
                                "float(((input_rgba_col)&0x00FF0000u)>>16)/255.0f,"
                                "float(((input_rgba_col)&0xFF000000u)>>24)/255.0f);\n"
                                "vertex_pos = (input_pos* combo);\n"
                                "vertex_tc = input_tc;\n"
                                "vertex_col = input_col * tint;\n"
                                "gl_Position=vertex_pos;\n"
                                "}\n",
                                // the pixel stage
                                "in vec4 vertex_pos;\n"
                                "in vec2 vertex_tc;\n"
                                "in vec4 vertex_col;\n"
                                "out vec4 pixel;\n"
                                "void main()\n"
                                "{\n"
                                "pixel = texture(tex, vertex_tc) * vertex_col * k;\n"
                                "}\n",
                            });
    // What the shader recorded: both stages declare the combined matrix, the colour and the
    // sampler; the vertex layout comes from the vertex stage alone.
    EXPECT_EQ(shader.mRegisters[0].mMask, 0x10 | 0x800 | 0x80);
    EXPECT_EQ(shader.mRegisters[1].mMask, 0x10 | 0x800 | 0x80);
    // The mask already says that the matrix is in use, but its slot stays -1 because a uniform's
    // location is known only once the program has been compiled.
    EXPECT_EQ(shader.mRegisters[0].mSlots[kBuiltinComboMatrix], -1);
    // The index of a format matches the location in the vertex text: 0 for the position, 1 for the
    // texture coordinates, 2 for the colour.
    ASSERT_EQ(shader.mVertexFormats.Size(), 3);
    EXPECT_STREQ(shader.mVertexFormats[0], "xyz");
    EXPECT_STREQ(shader.mVertexFormats[1], "uv");
    EXPECT_STREQ(shader.mVertexFormats[2], "rgba");
    // Four globals (combo, tint, tex and k), recorded once for each of the two stages.
    EXPECT_EQ(shader.mVariables.GetCount(), 8);
    // Unlike the variables, the sampler is not counted per stage: both stages share one texture
    // unit.
    EXPECT_EQ(shader.mTextureUnits.Size(), 1);
}

// GLSL ES wants the version directive ahead of everything else, and its fragment stage has no
// default precision for floats, so both lines must lead each text. Searching with rfind from
// position 0 can match only at the very start, which makes it a prefix test.
TEST(ShaderGLSL, EveryOutputOpensWithVersionAndPrecisionAndEndsWithMain)
{
    for (TestShader const& source : kTestShaders)
    {
        Translation t = Translate(source.mSource, false);
        for (std::string const* text : {&t.vertex, &t.pixel})
        {
            EXPECT_EQ(text->rfind("#version 300 es\nprecision mediump float;\n", 0), 0u)
                << source.mName;
            EXPECT_EQ(text->substr(text->size() - 2), "}\n") << source.mName;
        }
    }
}

// One rule of the translation: a stage's source and the pieces of output that prove the rule. The
// pieces are matched as substrings, so whatever stands between two of them goes unchecked; give a
// piece its line ends when its neighbours matter.
struct StageCase
{
    char const* what;
    int stage;
    char const* source;
    std::vector<char const*> lines;  // each must appear in the text, in this order
};

// Each search starts where the previous match ended, which enforces the order and keeps one
// occurrence from satisfying two entries.
void ExpectLines(StageCase const& c, std::string const& text)
{
    size_t at = 0;
    for (char const* line : c.lines)
    {
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << c.what << ": no \"" << line << "\" in\n" << text;
        // After a miss the position stays at the last good match, so the remaining lines are still
        // looked for and one run reports all that are absent.
        if (found != std::string::npos) at = found + std::strlen(line);
    }
}

TEST(ShaderGLSL, DeclarationsAndMainFollowTheirRules)
{
    // A global with an initialiser turns into a const and one without into a uniform, while a
    // layout declaration gets neither word. Varyings are written with out by the vertex stage and
    // read with in by the pixel stage. Integer ones, packed colours included, must be flat because
    // GLSL ES does not interpolate integers. Only the vertex stage sets gl_Position, as the last
    // statement of main, and a two-component position p becomes vec4(p, 0.0, 1.0). A main is
    // written even when the source has none, as the info case shows.
    std::vector<StageCase> const cases = {
        {"a built-in and a constant",
         0,
         "global { worldmatrix W; float k=2.0; }",
         {"uniform mat4 W;\n", "const float k=2.0;\n"}},
        {"an array with an initialiser list becomes a constructor",
         0,
         "global { float w[3]={1.0,2.0,3.0}; }",
         {"const float w[3]=float[3](1.0,2.0,3.0);\n"}},
        {"a declaration without a blank", 0, "global { float; }", {"uniform float ;\n"}},
        {"a layout type takes no qualifier",
         0,
         "global { layout(std140) x; }",
         {"\nlayout(std140) x;\n"}},
        {"a packed colour input at index 2",
         0,
         "input { xyz p; uv t; rgba c; }",
         {"layout (location=2) in uint input_rgba_c;\n", "void main()\n{\n",
          "vec4 input_c=vec4(float(((input_rgba_c)&0x000000FFu))/255.0f,"}},
        {"a packed colour that may be 0",
         0,
         "input { rgba0 c; }",
         {"layout (location=0) in uint input_rgba_c;\n", "vec4 input_c;\n",
          "if (input_rgba_c==uint(0)) input_c=vec4(0,0,0,0);\n",
          "else input_c=vec4(float(((input_rgba_c)&0x000000FFu))/255.0f,"}},
        {"an int varying in the pixel stage is flat",
         1,
         "vertex { int i; }",
         {"flat in int vertex_i;\n"}},
        {"so is a packed colour varying", 0, "vertex { rgba c; }", {"flat out uint vertex_c;\n"}},
        {"the first xyz varying is the position",
         0,
         "vertex { xyz p; xyz q; } main() { }",
         {"out vec4 vertex_p;\n", "out vec4 vertex_q;\n", "gl_Position=vertex_p;\n}\n"}},
        {"a two-component position is widened",
         0,
         "vertex { xy p; } main() { }",
         {"out vec2 vertex_p;\n", "gl_Position=vec4(vertex_p,0.0,1.0);\n"}},
        {"the pixel stage has no position",
         1,
         "vertex { xyz p; } main() { pixel = p; }",
         {"in vec4 vertex_p;\n", "out vec4 pixel;\n", "pixel = p;\n}\n"}},
        {"pixel format 16", 1, "pixelformat { 16 } main() { }", {"out uvec4 pixel;\n"}},
        {"info is skipped, other blocks are functions",
         1,
         "info { anything; } float4 Twice(float4 v) { return v * 2.0; }",
         {"out vec4 pixel;\n", "vec4 Twice(vec4 v)\n{\nreturn v * 2.0;\n}\n", "void main()"}},
        {"a later input block replaces an earlier one",
         0,
         "input { xyz a; } input { uv b; }",
         {"layout (location=0) in vec2 input_b;\n"}},
    };
    for (StageCase const& c : cases)
    {
        // A new shader for each case keeps the globals and vertex formats recorded by one from
        // reaching the next.
        Shader shader;
        ExpectLines(c, TranslateStage(shader, c.source, c.stage, false));
    }
}

// Translates for the pixel stage alone, so the records of stage 0 must stay untouched.
TEST(ShaderGLSL, GlobalsAreRecordedForTheirStage)
{
    Shader shader;
    TranslateStage(shader, "global { worldmatrix W; float k=2.0; float4 tint; sampler tex; }", 1,
                   false);
    Shader::StageRegisters const& pixel = shader.mRegisters[1];
    EXPECT_EQ(shader.mRegisters[0].mMask, 0);
    // Four globals set just two bits, for the world matrix and the sampler. The constant and the
    // plain float4 are tracked as variables only.
    EXPECT_EQ(pixel.mMask, 0x1 | 0x80);
    EXPECT_EQ(pixel.mSlots[kBuiltinWorldMatrix], -1);
    ASSERT_EQ(shader.mVariables.GetCount(), 4);
    // The name is everything after the type word, initialiser included, so a lookup by the bare
    // name k would not match it.
    EXPECT_STREQ(shader.mVariables[1]->mName.c(), "k=2.0");
    for (auto& variable : shader.mVariables)
    {
        EXPECT_EQ(variable->mRegister, -1);
        EXPECT_EQ(variable->mStage, 1);
    }
    // Resolved after compiling: the built-in, the plain uniform (not the constant) and the
    // sampler.
    ASSERT_EQ(shader.mResolves.Size(), 3);
    EXPECT_STREQ(shader.mResolves[0].mName.c(), "W");
    EXPECT_EQ(shader.mResolves[0].mTarget, Shader::ResolveGlobal::kBuiltinSlot);
    // For a built-in the index names the slot that receives the location.
    EXPECT_EQ(shader.mResolves[0].mIndex, kBuiltinWorldMatrix);
    EXPECT_STREQ(shader.mResolves[1].mName.c(), "tint");
    EXPECT_EQ(shader.mResolves[1].mTarget, Shader::ResolveGlobal::kVariable);
    EXPECT_STREQ(shader.mResolves[2].mName.c(), "tex");
    EXPECT_EQ(shader.mResolves[2].mTarget, Shader::ResolveGlobal::kTextureUnit);
    EXPECT_EQ(shader.mTextureUnits.Size(), 1);
    // The pixel stage records no vertex layout.
    TranslateStage(shader, "input { xyz p; }", 1, false);
    EXPECT_EQ(shader.mVertexFormats.Size(), 0);
}

// The whole string is taken as one type word and changed in place. That is why worldmatrix becomes
// mat4 and not worldmat4, and why upper-case XYZ is accepted. Vertex colours of type rgba are
// packed and map to uint, whereas color is already a vec4. Words that need no change, such as
// float and mat3, pass through as they are.
TEST(ShaderGLSL, TypeWordsMapToTheirGLSLTypes)
{
    struct Row
    {
        char const* word;
        char const* type;
    };
    Row const rows[] = {
        {"matrix", "mat4"},
        {"worldmatrix", "mat4"},
        {"projectionmatrixn", "mat4"},
        {"combomatrix", "mat4"},
        {"xyz", "vec4"},
        {"xy", "vec2"},
        {"normal", "vec4"},
        {"rgba", "uint"},
        {"rgba0", "uint"},
        {"color", "vec4"},
        {"uv", "vec2"},
        {"tangent", "vec3"},
        {"binormal", "vec3"},
        {"screenpos", "vec2"},
        {"depth", "float"},
        {"z_out", "float"},
        {"sampler", "sampler2D"},
        {"float2", "vec2"},
        {"float3", "vec3"},
        {"float4", "vec4"},
        {"vector", "vec3"},
        {"point", "vec2"},
        {"gG.color", "vec4"},
        {"gG.zbias", "float"},
        {"gG.time", "float"},
        {"gG.shaderdata", "vec4"},
        {"gG.shaderdata2", "vec4"},
        {"gG.alphathreshold", "float"},
        {"gG.lookat", "vec3"},
        {"gG.resolution", "vec4"},
        {"gG.flags", "int"},
        {"gG.saturation", "float"},
        {"XYZ", "vec4"},
        {"float", "float"},
        {"mat3", "mat3"},
    };
    for (Row const& row : rows)
    {
        String type(row.word);
        Shader::FixGLSLType(type);
        EXPECT_STREQ(type.c(), row.type) << row.word;
    }
}

// Statements are rewritten as plain text, not parsed, so a type word is replaced inside a longer
// name too: mymatrix becomes mymat4. Type words match in lower case only, which leaves Matrix
// alone, but mul is found in any case.
TEST(ShaderGLSL, StatementSubstitutionsInOrder)
{
    struct Row
    {
        char const* in;
        char const* out;
    };
    // The order matters where one pattern contains another. Were pixel.pos replaced before
    // pixel.pos2D, the latter would end as gl_FragCoord.xyz2D; were zdepth replaced before
    // pixel.zdepth, a read of the depth would turn into pixel.gl_FragDepth.
    Row const rows[] = {
        {"output.c = input.a + vertex.b + global.k", "output_c = input_a + vertex_b + k"},
        {"float z = pixel.zdepth", "float z = gl_FragCoord.z"},
        {"float2 p = pixel.pos2D", "vec2 p = gl_FragCoord.xy"},
        {"float3 p = pixel.pos", "vec3 p = gl_FragCoord.xyz"},
        {"zdepth = 0.5", "gl_FragDepth = 0.5"},
        {"if ((f & FLAG_RENDERTO) != 0) c = tex2D(s, uv)", "if ((f & 1) != 0) c = texture(s, uv)"},
        {"c = lerp(a, frac(b), 0.5)", "c = mix(a, fract(b), 0.5)"},
        {"matrix mymatrix; float4 myfloat4; Matrix M", "mat4 mymat4; vec4 myvec4; Matrix M"},
        {"x = mul(float4(a, b, c, 1.0), M)", "x = (vec4(a, b, c, 1.0)* M)"},
        {"x = MUL(a,b) + Mul(c,d)", "x = (a*b) + (c*d)"},
        {"x = mul(mul(a,b),mul(c,mul(d,e)))", "x = ((a*b)*(c*(d*e)))"},
        {"x = mul(a)", "x = (a*)"},
        {"x = mul(a,b,c)", "x = (a*b)"},
        {"x = mul(a, \"b,c\")", "x = (a* \"b,c\")"},
        {"x = mul(a, b", "x = (*a, b"},
        {"x = summul(a,b)", "x = sum(a*b)"},
    };
    // The mul rows fix how its arguments are split. Commas inside nested parentheses or quotes are
    // passed over, so in mul(float4(a, b, c, 1.0), M) only the one before M turns into the star,
    // and the blank after it stays. Nested calls are each rewritten. The odd inputs are pinned as
    // well: a third argument is dropped, a lone one keeps a trailing star, and a call that is
    // never closed gets its star right after the parenthesis.
    for (Row const& row : rows)
    {
        String code(row.in);
        Shader::FixGLSLCodeBlock(code);
        EXPECT_STREQ(code.c(), row.out) << row.in;
    }
}

}  // namespace
