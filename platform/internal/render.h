// Render: the lowest drawing layer. Free functions over file-level state that drive OpenGL 3.2
// core profile with one shader program, one vertex array object, two streaming buffers (vertices
// and 16-bit indices) and two texture units.
//
// The renderer knows nothing of texture handles, pages or windows: it works with raw OpenGL
// object names, pixel sizes and matrices. Every uniform it sets is kept in a copy here, so the
// state can be read back and uploaded again. The graphics core (Graphics_Core) is its only user.
//
// Matrices are 16 floats in the engine's Matrix layout (row vectors, translation in elements 12,
// 13 and 14) and are uploaded unchanged with transpose false: the vertex shader multiplies column
// vectors, so the memory layout already is what it needs.
//
// Every call needs the window's context current on the calling thread, and Startup run once.
#pragma once

namespace Render
{

// Vertex layouts; positions are always 3 floats at byte 0, the stride is given per draw.
//   0  colour: 4 normalised bytes at 12; uv: 2 floats at 16               (the 24-byte 2D vertex)
//   1  colour: constant (1, 1, 1, 1); uv: 2 floats at 24                   (a normal in 12..23)
//   2  colour: 4 normalised bytes at 12; uv at 16; second uv at 24         (two-texture vertex)
enum VertexFormat
{
    VERTEX_2D = 0,
    VERTEX_NORMAL = 1,
    VERTEX_MULTITEXTURE = 2,
};

// Blend functions:
//   0  source alpha, one minus source alpha                      (drawing to the window)
//   1  colour as 0; alpha one, one minus source alpha            (drawing into a texture)
//   2  source alpha, one                                          (additive)
//   3  zero, source colour                                        (multiply)
// Other values change nothing.
enum BlendMode
{
    BLEND_NORMAL = 0,
    BLEND_NORMAL_TARGET = 1,
    BLEND_ADDITIVE = 2,
    BLEND_MULTIPLY = 3,
};

// 0 culling off; 1 culling on with clockwise front faces; any other value culling on with
// counter-clockwise front faces.
enum Cull
{
    CULL_NONE = 0,
    CULL_FRONT_CW = 1,
    CULL_FRONT_CCW = 2,
};

// Depth comparisons; larger values are ignored.
enum DepthTest
{
    DEPTH_LEQUAL = 0,
    DEPTH_GREATER = 1,
    DEPTH_EQUAL = 2,
    DEPTH_LESS = 3,
    DEPTH_GEQUAL = 4,
};

// Texture formats, each with a short and a long code:
//   0 or 8888  RGBA, unsigned bytes            4 bytes per pixel
//   1 or 565   RGB, unsigned short 5-6-5       2 bytes per pixel
//   2 or 4444  RGBA, unsigned short 4-4-4-4    2 bytes per pixel
// The internal format is the upload format. Other codes make a texture without storage.
enum TextureFormat
{
    FORMAT_8888 = 0,
    FORMAT_565 = 1,
    FORMAT_4444 = 2,
};
// Bytes per pixel of a format code: 2 for 1, 2, 565 and 4444, else 4.
int BytesPerPixel(int format);

// The two shader sources, exactly as compiled.
extern char const kVertexShaderSource[];
extern char const kFragmentShaderSource[];

// ---------------------------------------------------------------------------------------------
// State, with its values at process start. Read freely; change only through the calls below.
// ---------------------------------------------------------------------------------------------
extern unsigned gProgram;       // 0 until Startup has run
extern int gScreenFramebuffer;  // the framebuffer bound when Startup ran (the window's own)
extern int gUProjection, gUModelView, gUTexture0, gUTexture1, gUHasTexture0, gUHasTexture1, gUWhite,
    gUWhiteColor, gUSaturation;
extern float gProjection[16];        // identity
extern float gModelView[16];         // identity
extern float gTextureMatrix[2][16];  // identity, identity
extern float gWhiteColor[4];         // 0, 0, 0, 0
extern float gSaturation;            // 1.0
extern unsigned gVertexArray;
extern unsigned gStreamVertices;
extern unsigned gStreamIndices;
extern unsigned gBoundTexture[2];  // texture on unit 0 and unit 1

// ---------------------------------------------------------------------------------------------
// Operations.
// ---------------------------------------------------------------------------------------------
// Builds the shader program and the fixed state; does nothing once the program exists. A shader
// that does not compile or a program that does not link ends the process through OS_Core::Error.
void Startup();

void SetProjection(float const* m);
void SetModelView(float const* m);
// unit 0 or other; a null m sets the identity.
void SetTextureMatrix(int unit, float const* m);
float const* GetProjection();
float const* GetTextureMatrix(int unit);

void SetBlend(BlendMode mode);
void SetWhite(bool on);
void SetWhiteColor(float const* rgba);
void SetSaturation(float saturation);
void SetCull(Cull cull);
// Scissor rectangle in window pixels, origin bottom left; off disables the scissor test.
void SetClip(bool on, int x, int y, int w, int h);
void SetViewport(int x, int y, int w, int h);
// Reads the viewport into xywh (4 ints) and, when depthRange is given, the two depth-range
// values.
void GetViewport(int* xywh, float* depthRange);
void SetDepthTest(bool on);
void SetDepthWrites(bool on);
void SetDepthOrder(DepthTest order);
// Polygon offset with factor 1 and units b.
void SetDepthBias(float b);

// A new texture of w by h pixels in format (pixels may be null for uninitialised storage);
// returns its name. Unit 0's recorded texture is bound again afterwards.
unsigned CreateTexture(int w, int h, int format, void const* pixels);
void DeleteTexture(unsigned texture);
// Replaces the w by h block at (x, y) of an RGBA (format 0) texture with pixels of 4 bytes, rows
// rowPixels pixels apart, top row first as in CreateTexture. Unit 0's recorded texture is bound
// again afterwards.
void UpdateTexture(unsigned texture, int x, int y, int w, int h, void const* pixels, int rowPixels);
// Binds texture on unit 0 (unit 0) or unit 1 (any other unit) with nearest or linear (filter)
// filtering and sets that unit's has-texture flag; a texture of 0 unbinds without touching the
// filters. Unit 0 is active afterwards.
void BindTexture(int unit, unsigned texture, bool filter);
// Repeat (wrap) or clamp-to-edge in both directions for the texture on the active unit.
void WrapTexture(bool wrap);

// A framebuffer with texture as its colour attachment; the previous binding is kept.
unsigned CreateFramebuffer(unsigned texture);
void DeleteFramebuffer(unsigned framebuffer);
// 0 binds the window's framebuffer recorded at start-up.
void BindFramebuffer(unsigned framebuffer);
// Reads w by h pixels from the bound framebuffer's bottom-left corner, in format 0/8888 (RGBA
// bytes) or 1/565 (16-bit words); other formats read nothing.
void ReadPixels(int w, int h, int format, void* out);

void Clear(float r, float g, float b, float a, bool depth);
void ClearDepth(float depth);

// Copies the vertices (and 16-bit indices) into the stream buffers and draws triangles:
// vertexCount vertices without indices, indexCount indices with them.
void Draw(VertexFormat format, void const* vertices, int vertexCount, int stride,
          short const* indices, int indexCount);

// Static buffers for a shape; returns both names through the out parameters.
void CreateShape(void const* vertices, int vertexBytes, short const* indices, int indexBytes,
                 unsigned* vertexBuffer, unsigned* indexBuffer);
void DeleteShape(unsigned vertexBuffer, unsigned indexBuffer);
// Draws indexCount 16-bit indices as triangles over a format-0 vertex buffer.
void DrawShape(unsigned vertexBuffer, unsigned indexBuffer, int stride, int indexCount);

void Flush();

}  // namespace Render
