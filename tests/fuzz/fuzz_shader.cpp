// Shader sources as the translators read them from outside files: the single-file split, both
// stage translations into GLSL and HLSL, and the statement rewrites, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/zarn_shader.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string text(reinterpret_cast<char const*>(data), size);
    String source(text.c_str());
    String vertex, pixel, error;
    Shader::SplitSource(source, vertex, pixel, &error);
    for (int stage = 0; stage < 2; stage++)
    {
        Shader shader;
        shader.mStage = static_cast<unsigned char>(stage);
        shader.MakeGLSL(source);
        shader.MakeHLSL(source);
        String split = stage == 0 ? vertex : pixel;
        split.Delete(0, 5);
        shader.MakeGLSL(split);
        shader.MakeHLSL(split);
    }
    String code(text.c_str());
    Shader::FixGLSLCodeBlock(code);
    return 0;
}
