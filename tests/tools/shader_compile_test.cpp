// Every translated test shader compiled with a real shader compiler: glslangValidator (Debian
// package glslang-tools) checks the GLSL as GLSL ES 3.00 and the HLSL through its HLSL front
// end. Without the program the tests skip and say which package provides it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "shader_test_sources.h"
#include "shader_test_support.h"

namespace
{

struct Outcome
{
    int status = -1;
    std::string output;
};

// Runs a command line, collecting what it prints.
Outcome RunCommand(std::string const& command)
{
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char chunk[512];
    while (size_t n = std::fread(chunk, 1, sizeof(chunk), pipe)) outcome.output.append(chunk, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class ShaderCompilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string(GLSLANG_VALIDATOR).empty())
            GTEST_SKIP() << "glslangValidator is not installed (Debian package glslang-tools): "
                            "the translated shaders are not compiled";
        char folder[] = "/tmp/brindlemark_shadersXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
    }
    void TearDown() override
    {
        if (!dir.empty()) RunCommand("rm -rf '" + dir + "'");
    }

    // Writes one stage's text and compiles it; a failure shows the text and the compiler's
    // messages.
    void ExpectCompiles(std::string const& name, std::string const& text, char const* stage,
                        bool hlsl)
    {
        std::string path = dir + "/" + name + (hlsl ? ".hlsl" : ".glsl");
        std::ofstream(path) << text;
        std::string command = std::string(GLSLANG_VALIDATOR) + " -S " + stage + " ";
        if (hlsl) command += "-D -V -e main -o /dev/null ";
        Outcome outcome = RunCommand(command + "'" + path + "'");
        EXPECT_EQ(outcome.status, 0) << name << (hlsl ? " (HLSL)" : " (GLSL)") << "\n"
                                     << text << "\n"
                                     << outcome.output;
    }

    std::string dir;
};

TEST_F(ShaderCompilerTest, EveryTestShaderCompilesAsGLSLES300)
{
    for (TestShader const& shader : kTestShaders)
    {
        if (!shader.mGLSL) continue;
        Translation t = Translate(shader.mSource, false);
        ExpectCompiles(std::string(shader.mName) + "_vertex", t.vertex, "vert", false);
        ExpectCompiles(std::string(shader.mName) + "_pixel", t.pixel, "frag", false);
    }
}

TEST_F(ShaderCompilerTest, EveryTestShaderCompilesAsHLSL)
{
    for (TestShader const& shader : kTestShaders)
    {
        if (!shader.mHLSL) continue;
        Translation t = Translate(shader.mSource, true);
        ExpectCompiles(std::string(shader.mName) + "_vertex", t.vertex, "vert", true);
        ExpectCompiles(std::string(shader.mName) + "_pixel", t.pixel, "frag", true);
    }
}

}  // namespace
