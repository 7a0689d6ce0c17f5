// Shader objects: the single-file split, loading through the graphics core, the uploads of the
// built-ins, global lookup, drawing and the model stream, against a recording graphics core.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/graphics_recorder.h"
#include "shader_test_sources.h"
#include "shader_test_support.h"

namespace
{

// A core with shader programs: it keeps the texts it is given, knows the locations of some
// names and logs every upload.
class ShaderCore : public RecordingCore
{
public:
    std::string vertexText, pixelText;
    std::vector<std::string> formats;
    // The program handle given out by CreateShader; the expected logs show it as SetShader(5).
    int handle = 5;
    // Filled by a test before it loads: the name of a global and the location the core reports for
    // it. A name left out resolves to -1.
    std::map<std::string, int> locations;

    int CreateShader(char* vertex, char* pixel, Array<char*>& layout) override
    {
        calls.push_back("CreateShader");
        vertexText = vertex;
        pixelText = pixel;
        formats.clear();
        for (char* f : layout) formats.push_back(f);
        return handle;
    }
    // The stage is ignored, so a global has the same location in both stages. A handle other than
    // the one CreateShader gave also yields -1.
    int GetShaderGlobalRef(int shader, int stage, char* name) override
    {
        auto found = locations.find(name);
        return shader == handle && found != locations.end() ? found->second : -1;
    }
    void SetShaderGlobal_Matrix(int global, float* m) override
    {
        // Two diagonal elements, [0][0] and [1][1], are enough to tell a normalised matrix from
        // the one that was set.
        calls.push_back("Matrix(" + std::to_string(global) + ":" + Number(m[0]) + "," +
                        Number(m[5]) + ")");
    }
    void SetShaderGlobal_Float(int global, float* v, int count) override
    {
        std::string text = "Float(" + std::to_string(global) + ":";
        for (int i = 0; i < count; i++) text += (i ? "," : "") + Number(v[i]);
        calls.push_back(text + ")");
    }
    void SetShaderGlobal_Int(int global, int* v, int count) override
    {
        calls.push_back("Int(" + std::to_string(global) + ":" + std::to_string(v[0]) + ")");
    }
    int ShaderCreateShape(int shader, void*, int count, short*, int) override
    {
        calls.push_back("CreateShape(" + std::to_string(shader) + "," + std::to_string(count) +
                        ")");
        // Differs from the program handle 5, so a test can tell the shape's handle from the
        // shader's.
        return 9;
    }
    void ShaderDrawShape(int shader, void*, int count) override
    {
        calls.push_back("DrawShape(" + std::to_string(shader) + "," + std::to_string(count) + ")");
    }
    void ShaderDrawIndexedShape(int shader, void*, int count, void*, int indexCount) override
    {
        calls.push_back("DrawIndexedShape(" + std::to_string(shader) + "," + std::to_string(count) +
                        "," + std::to_string(indexCount) + ")");
    }
    // %g drops trailing zeros, so 1.0f appears as "1" in the logs. A float printed this way has at
    // most 12 characters, well inside the buffer.
    static std::string Number(float f)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", f);
        return text;
    }
};

// CatchLine is a free function without an object, so it finds the running fixture's lines through
// this pointer. While it is null, text is dropped.
std::vector<std::string>* gLines = nullptr;
void CatchLine(char const* text)
{
    if (gLines) gLines->push_back(text);
}

class ShaderTest : public ::testing::Test
{
protected:
    // The page size and BeginRender come before core.Clear(), so that whatever they log stays out
    // of the logs the tests compare.
    void SetUp() override
    {
        previous = gGraphicsPtr;
        gGraphicsPtr = &g;
        g.SetPageSize(800, 600);
        g.BeginRender();
        core.Clear();
        savedSink = gConsoleSink;
        gLines = &lines;
        gConsoleSink = &CatchLine;
    }
    void TearDown() override
    {
        // The globals are put back before the fixture's members are destroyed, so they do not keep
        // pointing at g or lines.
        gGraphicsPtr = previous;
        gConsoleSink = savedSink;
        gLines = nullptr;
    }

    // core and settings are declared before g, which is built with their addresses: they exist
    // before it and are destroyed after it.
    ShaderCore core;
    MemorySettings settings;
    Graphics g{&core, &settings};
    Graphics* previous = nullptr;
    ConsoleSink savedSink = nullptr;
    std::vector<std::string> lines;
};

TEST(ShaderSource, TheSingleFileSourceSplitsIntoTwoStageSources)
{
    struct Case
    {
        char const* what;
        char const* source;
        char const* vertex;
        char const* pixel;
    };
    // Blocks come out in a fixed order by kind. global, vertex and functions go to both stages,
    // input to the vertex stage, and info to neither. vsmain and psmain become the main of their
    // stage. The entry name is matched at its start and without case, so VSMain2 counts as vsmain
    // while my_vsmain is an ordinary function.
    Case const cases[] = {
        {"every kind of block",
         "global { float a; } info { x } input { xyz p; } vertex { xyz p; }\n"
         "vsmain() { vertex.p = input.p; } psmain() { pixel = a; } float F() { return 1.0; }",
         "#ZLSL"
         "global {float a;}\r\n"
         "input {xyz p;}\r\n"
         "vertex {xyz p;}\r\n"
         "main() {vertex.p = input.p;}\r\n"
         "float F(){return 1.0;}\r\n",
         "#ZLSL"
         "global {float a;}\r\n"
         "vertex {xyz p;}\r\n"
         "main() {pixel = a;}\r\n"
         "float F(){return 1.0;}\r\n"},
        {"no input block, and an empty one, give no input block",
         "global { } input { } vsmain { } psmain { }",
         "#ZLSL"
         "global {}\r\n"
         "vertex {}\r\n"
         "main() {}\r\n",
         "#ZLSL"
         "global {}\r\n"
         "vertex {}\r\n"
         "main() {}\r\n"},
        {"the last block of a kind counts; functions keep their order",
         "global { float a; } G1() { } global { float b; } G2() { }",
         "#ZLSL"
         "global {float b;}\r\n"
         "vertex {}\r\n"
         "main() {}\r\n"
         "G1(){}\r\n"
         "G2(){}\r\n",
         "#ZLSL"
         "global {float b;}\r\n"
         "vertex {}\r\n"
         "main() {}\r\n"
         "G1(){}\r\n"
         "G2(){}\r\n"},
        {"a name that only holds vsmain is a function; pixelformat travels as one",
         "VSMain2 { a; } my_vsmain { b; } pixelformat { 16 }",
         "#ZLSL"
         "global {}\r\n"
         "vertex {}\r\n"
         "main() {a;}\r\n"
         "my_vsmain{b;}\r\n"
         "pixelformat{16}\r\n",
         "#ZLSL"
         "global {}\r\n"
         "vertex {}\r\n"
         "main() {}\r\n"
         "my_vsmain{b;}\r\n"
         "pixelformat{16}\r\n"},
    };
    for (Case const& c : cases)
    {
        String vertex, pixel;
        EXPECT_TRUE(Shader::SplitSource(String(c.source), vertex, pixel)) << c.what;
        EXPECT_STREQ(vertex.c(), c.vertex) << c.what;
        EXPECT_STREQ(pixel.c(), c.pixel) << c.what;
    }
}

TEST(ShaderSource, VertexFormatsOfTypeWords)
{
    // Words are compared without case, and rgba0 shares the format of rgba. A word with no format
    // of its own, such as float2 or the empty word, gives "?".
    char const* const rows[][2] = {
        {"xyz", "xyz"},   {"XY", "xy"},      {"normal", "normal"}, {"color", "color"},
        {"uv", "uv"},     {"uint", "uint"},  {"float", "float"},   {"int", "int"},
        {"rgba", "rgba"}, {"RGBA0", "rgba"}, {"float2", "?"},      {"", "?"},
    };
    for (auto const& row : rows)
        EXPECT_STREQ(Shader::TypeToVertexFormat(String(row[0])), row[1]) << row[0];
}

TEST_F(ShaderTest, LoadingTranslatesCompilesAndResolvesTheGlobals)
{
    // The fourth global, k, is a constant whose value stands in the text, so it needs no location.
    core.locations = {{"combo", 11}, {"tint", 12}, {"tex", 13}};
    Shader shader;
    shader.Load(String(kTestShaders[0].mSource));
    EXPECT_TRUE(shader.mLoaded);
    EXPECT_EQ(shader.mHandle, 5);
    EXPECT_EQ(core.Count("CreateShader"), 1);
    EXPECT_EQ(core.vertexText, Translate(kTestShaders[0].mSource, false).vertex);
    EXPECT_EQ(core.pixelText, Translate(kTestShaders[0].mSource, false).pixel);
    EXPECT_EQ(core.formats, (std::vector<std::string>{"xyz", "uv", "rgba"}));
    // The slots now hold the locations reported by the core, not register numbers. Index 0 is the
    // vertex stage, index 1 the pixel stage.
    EXPECT_EQ(shader.mRegisters[0].mSlots[kBuiltinComboMatrix], 11);
    EXPECT_EQ(shader.mRegisters[1].mSlots[kBuiltinColor], 12);
    EXPECT_EQ(shader.mTextureUnits[0], 13u);
    EXPECT_EQ(shader.mSourceError.Len(), 0);
}

TEST_F(ShaderTest, TheTagIsReadWithoutCaseAndUntaggedTextGoesToTheCoreUnchanged)
{
    Shader shader;
    // Two strings are taken as ready stage sources, without the split. Each is judged by its own
    // tag, so one can be translated while the other passes through.
    shader.Load(String("#zlsl global { gG.time t; } main() { pixel = vec4(t); }"),
                String("void main() { }"));
    EXPECT_NE(core.vertexText.find("uniform float t;\n"), std::string::npos);
    EXPECT_EQ(core.pixelText, "void main() { }");
    // 0x10000 is the bit of gG.time. The pixel text is not translated, so it registers nothing and
    // its mask stays 0.
    EXPECT_EQ(shader.mRegisters[0].mMask, 0x10000);
    EXPECT_EQ(shader.mRegisters[1].mMask, 0);
}

TEST_F(ShaderTest, RehupUploadsEachBuiltInToItsOwnLocation)
{
    core.locations = {{"vn", 21}, {"sd", 22}, {"t", 23}, {"res", 24}, {"s0", 25}, {"s1", 26}};
    Shader shader;
    shader.Load(
        String("global { viewmatrixn vn; gG.shaderdata2 sd; gG.time t; gG.resolution res;"
               " sampler s0; sampler s1; }"));
    Matrix view;
    view.mData.m[0][0] = 3.0f;  // normalised: 1
    view.mData.m[1][1] = 0.5f;  // normalised: 1
    g.SetViewMatrix(view);
    // Slot 0 gets other values, so 7,8,9,10 in the log shows that gG.shaderdata2 reads slot 2.
    g.SetShaderData(0, 1, 1, 1, 1);
    g.SetShaderData(2, 7, 8, 9, 10);
    core.Clear();
    // -1 has all bits set and so marks every built-in as changed.
    shader.mDirty = -1;
    shader.Rehup(0);
    // The program is bound before the uploads. The resolution is the page size followed by its
    // halves, and the samplers receive their texture units, 0 and 1, as integers.
    EXPECT_EQ(core.Log(),
              "SetShader(5); Matrix(21:1,1); Float(22:7,8,9,10); Float(23:0); "
              "Float(24:800,600,400,300); Int(25:0); Int(26:1)");
    // Nothing dirty: only time and resolution, which change every frame.
    core.Clear();
    shader.mDirty = 0;
    shader.Rehup(1);
    EXPECT_EQ(core.Log(), "SetShader(5); Float(23:0); Float(24:800,600,400,300)");
}

TEST_F(ShaderTest, BindingThroughTheDrawingInterfaceAndDrawing)
{
    class OwnLoad : public Shader
    {
    public:
        int loads = 0;
        void Load() override
        {
            loads++;
            // Qualified because declaring Load() here hides the inherited overloads that take a
            // source.
            Shader::Load(String("global { gG.color c; gG.zbias z; }"));
        }
    };
    core.locations = {{"c", 31}, {"z", 32}};
    OwnLoad shader;
    int activations = 0;
    shader.mOnActivate = [&](Shader& s) { activations += &s == &shader; };
    // Nothing is loaded or bound yet: this first draw loads the source, binds the shader and calls
    // mOnActivate.
    shader.DrawShape(nullptr, 3);
    EXPECT_EQ(shader.loads, 1);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(g.GetShader(), &shader);
    // The global block belongs to both stages, so c and z go up once for each, hence the repeated
    // group. The last SetShader comes right before the draw.
    EXPECT_EQ(core.Log(),
              "CreateShader; SetShader(5); Float(31:1,1,1,1); Float(32:1); "
              "SetShader(5); Float(31:1,1,1,1); Float(32:1); SetShader(5); "
              "DrawShape(5,3)");
    core.Clear();
    g.SetColor(1, 0, 0, 1);
    // Six indices make this the indexed draw, even though the index pointer is null.
    shader.DrawShape(nullptr, 4, nullptr, 6);  // bound: only the colour goes up again
    EXPECT_EQ(core.Log(),
              "SetShader(5); Float(31:1,0,0,1); SetShader(5); Float(31:1,0,0,1); "
              "DrawIndexedShape(5,4,6)");
    EXPECT_EQ(shader.mDirty, 0);
    core.Clear();
    // Creating a shape passes the program handle but binds nothing: no SetShader is logged.
    EXPECT_EQ(shader.CreateShape(nullptr, 4, nullptr, 6), 9);
    EXPECT_EQ(core.Log(), "CreateShape(5,4)");
    // GoLive calls mOnActivate again, but a source already loaded is not loaded a second time.
    shader.GoLive();
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(shader.loads, 1);
}

TEST_F(ShaderTest, GetGlobalRefAsksTheCoreThenTheVariablesAndSaysWhatItCannotFind)
{
    core.locations = {{"known", 41}};
    Shader shader;
    shader.Load(String("global { float known; }"));
    shader.AddShaderVariable(String("Registered"), 7);
    shader.AddShaderVariable(String("unplaced"), -1);
    EXPECT_EQ(shader.GetGlobalRef(String("known")), 41);
    // The core does not know this name. The variables are searched without case, so "registered"
    // finds "Registered".
    EXPECT_EQ(shader.GetGlobalRef(String("registered")), 7);
    EXPECT_TRUE(lines.empty());
    // A variable whose register is -1 counts as not found and is reported like an unknown name.
    EXPECT_EQ(shader.GetGlobalRef(String("unplaced")), -1);
    EXPECT_EQ(shader.GetGlobalRef(String("nothing")), -1);
    EXPECT_EQ(lines, (std::vector<std::string>{"!GetGlobalRef(\"unplaced\") not found!",
                                               "!GetGlobalRef(\"nothing\") not found!"}));
}

TEST_F(ShaderTest, OnTheDesktopCoreAShaderLoadsWithoutAProgram)
{
    // The graphics core of this platform compiles nothing: handle -1, no location resolved.
    Graphics desktop;
    // TearDown puts back the pointer saved in SetUp, so the test need not restore it. The shader
    // is declared after desktop and is destroyed first.
    gGraphicsPtr = &desktop;
    Shader shader;
    shader.Load(String(kTestShaders[1].mSource));
    // mLoaded says that Load has run through, not that a program exists; mHandle tells that.
    EXPECT_TRUE(shader.mLoaded);
    EXPECT_EQ(shader.mHandle, -1);
    EXPECT_EQ(shader.mRegisters[0].mSlots[kBuiltinWorldMatrix], -1);
    EXPECT_EQ(shader.CreateShape(nullptr, 3, nullptr, 3), -1);
    EXPECT_EQ(shader.GetGlobalRef(String("W")), -1);
}

TEST_F(ShaderTest, ACutOffOrOversizedSourceNeverReachesTheCore)
{
    // The braces are balanced and the blanks alone reach the limit, so size is the reason for the
    // refusal. huge must outlive the pointer taken from it below.
    std::string huge =
        "global { float a; } psmain { " + std::string(Shader::kMaxShaderSource, ' ') + "}";
    char const* const sources[] = {"global { float a; } vsmain { x = 1;", huge.c_str()};
    for (char const* source : sources)
    {
        Shader shader;
        // Both rounds share the list; without clearing it, the second would find two lines.
        lines.clear();
        shader.Load(String(source));
        EXPECT_TRUE(shader.mLoaded);
        EXPECT_EQ(shader.mHandle, -1);
        EXPECT_GT(shader.mSourceError.Len(), 0);
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(lines[0].rfind("Shader not loaded: ", 0), 0u) << lines[0];
    }
    Shader stages;
    // Ready stage sources bypass the split, so here the open brace has to be noticed when the
    // stage is translated.
    stages.Load(String("#ZLSL global { float a; } main() { {"), String(""));
    EXPECT_EQ(stages.mHandle, -1);
    // Covers all three loads of this test, since SetUp cleared the log.
    EXPECT_EQ(core.Count("CreateShader"), 0);
}

TEST_F(ShaderTest, ARendererWithoutShadersLeavesTheShaderUnloaded)
{
    g.mNoShaders = true;
    Shader shader;
    // An entry from before, so that size 0 afterwards shows that Load empties the list even when
    // it then gives up.
    shader.mVertexFormats.Add(const_cast<char*>("xyz"));
    shader.Load(String(kTestShaders[0].mSource));
    EXPECT_FALSE(shader.mLoaded);
    EXPECT_EQ(shader.mVertexFormats.Size(), 0);
    EXPECT_EQ(core.Count("CreateShader"), 0);
}

// A model stream: version, six bound floats, has-keys, then the keys.
void ModelStream(IOBuffer& buffer, short version, int hasKeys, int keyCount, int keysWritten)
{
    buffer.WriteShort(version);
    for (int i = 0; i < 6; i++) buffer.WriteFloat(static_cast<float>(i + 1));
    buffer.WriteInt(hasKeys);
    if (hasKeys > 0) buffer.WriteInt(keyCount);
    // keysWritten is separate from keyCount, so a stream can promise more keys than it holds. A
    // key is six floats counting up from 100: key 0 starts with 100, and key 2 ends with 100 + 17
    // = 117.
    for (int k = 0; k < keysWritten * 6; k++) buffer.WriteFloat(100.0f + static_cast<float>(k));
    buffer.SeekBeginning();
}

TEST(ShaderModel, TheModelStreamReader)
{
    Shader shader;
    {
        IOBuffer buffer;
        // Version 2 is not read: the cursor stops after the two-byte version and the box keeps its
        // zeros.
        ModelStream(buffer, 2, 0, 0, 0);
        CubeT<float> box;
        EXPECT_EQ(shader.LoadModel(buffer, nullptr, &box, nullptr), -1);
        EXPECT_EQ(buffer.GetCursor(), 2);
        EXPECT_EQ(box.x, 0.0f);
    }
    {
        IOBuffer buffer;
        ModelStream(buffer, 1, 0, 0, 0);
        CubeT<float> box;
        // The result is -1 here as well as for the refused version, so the cursor and the box have
        // to show what was read.
        EXPECT_EQ(shader.LoadModel(buffer, nullptr, &box, nullptr), -1);
        EXPECT_EQ(buffer.GetCursor(), 2 + 24 + 4);  // no key count read
        EXPECT_EQ(box.y, 2.0f);
        EXPECT_EQ(box.zsize, 6.0f);
    }
    {
        IOBuffer buffer;
        ModelStream(buffer, 1, 1, 3, 3);
        Array<Key3D> keys;
        keys.GuaranteeSize(5, false);
        // A mark beyond the three keys of the stream: the reader must fill keys 0 to 2 without
        // shrinking the array or touching key 4.
        keys[4].mA.x = -1.0f;
        EXPECT_EQ(shader.LoadModel(buffer, nullptr, nullptr, &keys), -1);
        EXPECT_EQ(keys.Size(), 5);
        EXPECT_EQ(keys[0].mA.x, 100.0f);
        EXPECT_EQ(keys[2].mB.z, 117.0f);
        EXPECT_EQ(keys[4].mA.x, -1.0f);
    }
    {
        // A key count far beyond the data grows the keys only by what the stream holds.
        IOBuffer buffer;
        // The stream claims 2147483647 keys but holds 2, which is 12 floats, the last being 100 +
        // 11 = 111.
        ModelStream(buffer, 1, 1, 0x7FFFFFFF, 2);
        Array<Key3D> keys;
        shader.LoadModel(buffer, nullptr, nullptr, &keys);
        EXPECT_EQ(keys.Size(), 2);
        EXPECT_EQ(keys[1].mB.z, 111.0f);
    }
}

}  // namespace
