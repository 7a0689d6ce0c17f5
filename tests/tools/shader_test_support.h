// Translating the test shaders outside any graphics: a single-file source split into its stage
// sources, each translated by a fresh shader as Shader::Load would, stage flag and all.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shader_test_sources.h"
#include "tools/zarn_shader.h"

struct Translation
{
    std::string vertex;
    std::string pixel;
};

// The translations of both stages of a single-file source into GLSL or HLSL, by one shader.
inline Translation Translate(Shader& shader, char const* source, bool hlsl)
{
    String vertex, pixel;
    Shader::SplitSource(String(source), vertex, pixel);
    String* stages[2] = {&vertex, &pixel};
    for (int stage = 0; stage < 2; stage++)
    {
        stages[stage]->Delete(0, 5);  // "#ZLSL"
        shader.mStage = static_cast<unsigned char>(stage);
        *stages[stage] = hlsl ? shader.MakeHLSL(*stages[stage]) : shader.MakeGLSL(*stages[stage]);
    }
    return {vertex.c(), pixel.c()};
}

inline Translation Translate(char const* source, bool hlsl)
{
    Shader shader;
    return Translate(shader, source, hlsl);
}

// One stage source (without "#ZLSL") translated for a stage.
inline std::string TranslateStage(Shader& shader, char const* source, int stage, bool hlsl)
{
    shader.mStage = static_cast<unsigned char>(stage);
    String text(source);
    return (hlsl ? shader.MakeHLSL(text) : shader.MakeGLSL(text)).c();
}

// The whole texts one language gives the sprite shader (the first test shader): the globals both
// stages open with, then each stage's own part.
struct SpriteShaderTexts
{
    char const* globals;
    char const* vertex;
    char const* pixel;
};

// Translates the sprite shader by the shader into GLSL or HLSL and compares both stages' texts
// whole; the shader keeps what it recorded, for the caller to look at.
inline void ExpectSpriteShaderTexts(Shader& shader, bool hlsl, SpriteShaderTexts const& want)
{
    Translation t = Translate(shader, kTestShaders[0].mSource, hlsl);
    EXPECT_EQ(t.vertex, std::string(want.globals) + want.vertex);
    EXPECT_EQ(t.pixel, std::string(want.globals) + want.pixel);
}
