// The single-file test shaders: each is translated by the table tests and every translation is
// compiled with glslangValidator (GLSL ES 3.00, and HLSL through its HLSL front end). A source
// that uses words of one language's translation only is compiled in that language only.
//   sprite  the common case: a combined matrix, a sampler, a constant, a packed colour input
//   lit     built-ins, a constant array, a function, nested "mul(", a colour that may be 0
//   flat    a two-component position, an integer varying, texture coordinates of both kinds
//   clip    "mix(" and "discard", which the HLSL translation maps
//   screen  the pixel words, FLAG_RENDERTO and the packed output of the GLSL translation
//   empty   no blocks at all
#pragma once

struct TestShader
{
    char const* mName;
    char const* mSource;
    bool mGLSL;
    bool mHLSL;
};

inline TestShader const kTestShaders[] = {
    {"sprite",
     "global { combomatrix combo; gG.color tint; sampler tex; float k=2.0; }\n"
     "input { xyz pos; uv tc; rgba col; }\n"
     "vertex { xyz pos; uv tc; color col; }\n"
     "vsmain() { vertex.pos = mul(input.pos, combo); vertex.tc = input.tc;\n"
     "           vertex.col = input.col * tint; }\n"
     "psmain() { pixel = tex2D(tex, vertex.tc) * vertex.col * k; }\n",
     true, true},
    {"lit",
     "global { worldmatrix W; viewmatrix V; projectionmatrix P; gG.time t;\n"
     "         gG.resolution res; gG.flags fl; gG.shaderdata2 sd;\n"
     "         float weights[3]={0.25,0.5,0.25}; }\n"
     "input { xyz pos; rgba0 col; normal nrm; }\n"
     "vertex { xyz pos; color col; float shade; }\n"
     "float4 Shade(float4 c, float s) { return lerp(c, c * s, 0.5); }\n"
     "vsmain { vertex.pos = mul(mul(mul(input.pos, W), V), P); vertex.col = input.col;\n"
     "         vertex.shade = frac(t * 0.01) * weights[1] + dot(input.nrm, input.nrm); }\n"
     "psmain { float4 c = Shade(vertex.col, vertex.shade);\n"
     "         if ((fl & 1) != 0) c.a = 1.0;\n"
     "         pixel = c + sd * (res.x / res.z); }\n",
     true, true},
    {"flat",
     "global { matrix M; gG.zbias zb; gG.alphathreshold at; gG.lookat look; gG.saturation sat; }\n"
     "input { xy pos; uv a; float2 b; }\n"
     "vertex { xy pos; uv a; float2 b; uv c; int id; }\n"
     "vsmain { vertex.pos = input.pos * zb; vertex.a = input.a; vertex.b = input.b;\n"
     "         vertex.c = input.a + look.xy; vertex.id = 3; }\n"
     "psmain { float4 mixed = float4(vertex.a + vertex.b + vertex.c, at, sat);\n"
     "         pixel = mul(mixed, M); }\n",
     true, true},
    {"clip",
     "global { sampler tex; gG.shaderdata sd0; gG.shaderdata1 sd1; }\n"
     "input { xyz pos; uv tc; }\n"
     "vertex { xyz pos; uv tc; }\n"
     "vsmain { vertex.pos = input.pos; vertex.tc = input.tc; }\n"
     "psmain { float4 c = mix(sd0, sd1, tex2D(tex, vertex.tc).r);\n"
     "         if (c.a < 0.5) discard; pixel = c; }\n",
     true, true},
    {"screen",
     "global { worldviewmatrix WV; billboardmatrix B; worldmatrixn WN; viewmatrixn VN;\n"
     "         projectionmatrixn PN; gG.flags fl; }\n"
     "input { xyz pos; }\n"
     "vertex { xyz pos; float4 extra; }\n"
     "pixelformat { 16 }\n"
     "vsmain { matrix m = mul(mul(WV, B), mul(WN, mul(VN, PN)));\n"
     "         vertex.pos = mul(input.pos, m); vertex.extra = float4(1.0, 0.0, 0.0, 1.0); }\n"
     "psmain { float2 xy = pixel.pos2D; float z = pixel.zdepth + pixel.pos.z;\n"
     "         if ((fl & FLAG_RENDERTO) != 0) zdepth = z;\n"
     "         pixel = uvec4(uint(xy.x), uint(xy.y), uint(vertex.extra.x), 1u); }\n",
     true, false},
    {"empty", "", true, true},
};
