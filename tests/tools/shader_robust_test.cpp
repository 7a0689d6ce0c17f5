// Shader sources are outside files: cut-off, damaged and hostile texts must give an error or a
// translation, never a crash or a loop without end. Run again under AddressSanitizer and UBSan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "shader_test_sources.h"
#include "shader_test_support.h"
#include "engine/zarn_string_std.h"

namespace
{

// Every translation entry point over one text.
void TranslateEverything(std::string const& text)
{
    String vertex, pixel, error;
    bool whole = Shader::SplitSource(FromStdString(text), vertex, pixel, &error);
    EXPECT_EQ(whole, error.Len() == 0) << text;
    for (int stage = 0; stage < 2; stage++)
    {
        Shader shader;
        TranslateStage(shader, text.c_str(), stage, false);
        TranslateStage(shader, text.c_str(), stage, true);
    }
    String code(text.c_str());
    Shader::FixGLSLCodeBlock(code);
    Shader hlsl;
    hlsl.FixHLSLCodeBlock(code, true);
}

TEST(ShaderRobust, EveryCutOfTheTestShadersIsReadOrRefused)
{
    for (TestShader const& source : kTestShaders)
    {
        std::string text = source.mSource;
        for (size_t cut = 0; cut <= text.size(); cut++)
        {
            std::string head = text.substr(0, cut);
            TranslateEverything(head);
            // A cut inside a block is reported; a cut between blocks is a shorter source.
            String vertex, pixel, error;
            bool whole = Shader::SplitSource(FromStdString(head), vertex, pixel, &error);
            size_t opens = std::count(head.begin(), head.end(), '{');
            size_t closes = std::count(head.begin(), head.end(), '}');
            if (opens > closes)
            {
                EXPECT_FALSE(whole) << head;
            }
        }
    }
}

TEST(ShaderRobust, RandomBytesAndCodeLikeNoise)
{
    std::mt19937 random(62);
    char const alphabet[] = "{}();,=[]\"' \t\r\nabcmulMUL.xyzrgba0globalinputvertexmain#ZLSL";
    for (int round = 0; round < 400; round++)
    {
        std::string text;
        int length = static_cast<int>(random() % 300);
        bool bytes = round % 2 == 0;
        for (int i = 0; i < length; i++)
            text += bytes ? static_cast<char>(1 + random() % 255)
                          : alphabet[random() % (sizeof(alphabet) - 1)];
        TranslateEverything(text);
    }
}

TEST(ShaderRobust, DeeplyNestedAndUnclosedCallsEnd)
{
    std::string nested;
    for (int i = 0; i < 3000; i++) nested += "mul(";
    nested += "a,b";
    std::string closed = nested + std::string(3000, ')');
    String code(closed.c_str());
    Shader::FixGLSLCodeBlock(code);
    EXPECT_EQ(std::string(code.c()).find("mul"), std::string::npos);
    // The innermost call is "(a*b)"; every outer one has a single argument X and is "(X*)".
    EXPECT_EQ(code.Len(), 2999 * 3 + 5);
    String open(nested.c_str());
    Shader::FixGLSLCodeBlock(open);
    EXPECT_EQ(std::string(open.c()).find("mul("), std::string::npos);
    TranslateEverything("global { float a; } main() { x = " + closed + "; }");
}

TEST(ShaderRobust, AnOversizedSourceIsRefusedWithoutReadingIt)
{
    std::string huge = "global { float a; }";
    while (huge.size() <= static_cast<size_t>(Shader::kMaxShaderSource)) huge += " main() { x=1; }";
    Shader shader;
    std::string text = TranslateStage(shader, huge.c_str(), 0, false);
    EXPECT_GT(shader.mSourceError.Len(), 0);
    EXPECT_EQ(shader.mVariables.GetCount(), 0);
    EXPECT_EQ(text, "#version 300 es\nprecision mediump float;\nvoid main()\n{\n}\n");
    String vertex, pixel, error;
    EXPECT_FALSE(Shader::SplitSource(FromStdString(huge), vertex, pixel, &error));
    EXPECT_GT(error.Len(), 0);
}

}  // namespace
