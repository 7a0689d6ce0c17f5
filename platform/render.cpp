// The OpenGL 3.2 core renderer: one program, one vertex array, two stream buffers, two units.
#include "platform/internal/render.h"

#include "platform/os_gl.h"

#include <cstdint>
#include <cstring>

#include "platform/os_core.h"

namespace Render
{

// Each UV pair goes through its unit's matrix as (u, v, 0, 1), so the matrix's translation column
// can scroll a texture. The four attribute names must match those that Startup binds before it
// links.
char const kVertexShaderSource[] =
    "#version 150\n"
    "in vec3 aPosition;\n"
    "in vec4 aColor;\n"
    "in vec2 aUV;\n"
    "in vec2 aUV2;\n"
    "uniform mat4 uProjection;\n"
    "uniform mat4 uModelView;\n"
    "uniform mat4 uTexture0;\n"
    "uniform mat4 uTexture1;\n"
    "out vec4 vColor;\n"
    "out vec2 vUV;\n"
    "out vec2 vUV2;\n"
    "void main()\n"
    "{\n"
    "\tgl_Position=uProjection*uModelView*vec4(aPosition,1.0);\n"
    "\tvColor=aColor;\n"
    "\tvUV=(uTexture0*vec4(aUV,0.0,1.0)).xy;\n"
    "\tvUV2=(uTexture1*vec4(aUV2,0.0,1.0)).xy;\n"
    "}\n";

// With uWhite on, the texel is not a factor but a blend weight: a black texel keeps the vertex
// colour, a white one gives uWhiteColor, and alpha is still the product. Grey is the plain average
// of the channels, so (0.9, 0.3, 0.0) at saturation 0 becomes 0.4 in all three.
char const kFragmentShaderSource[] =
    "#version 150\n"
    "in vec4 vColor;\n"
    "in vec2 vUV;\n"
    "in vec2 vUV2;\n"
    "uniform sampler2D uSampler0;\n"
    "uniform sampler2D uSampler1;\n"
    "uniform bool uHasTexture0;\n"
    "uniform bool uHasTexture1;\n"
    "uniform bool uWhite;\n"
    "uniform vec4 uWhiteColor;\n"
    "uniform float uSaturation;\n"
    "out vec4 oColor;\n"
    "void main()\n"
    "{\n"
    "\tvec4 aColor=vColor;\n"
    "\tif (uHasTexture0)\n"
    "\t{\n"
    "\t\tvec4 aTexel=texture(uSampler0,vUV);\n"
    "\t\tif (uWhite) aColor=vec4(mix(aColor.rgb,uWhiteColor.rgb,aTexel.rgb),aColor.a*aTexel.a);\n"
    "\t\telse aColor*=aTexel;\n"
    "\t}\n"
    "\tif (uHasTexture1) aColor*=texture(uSampler1,vUV2);\n"
    "\tif (uSaturation<1.0)\n"
    "\t{\n"
    "\t\tfloat aGrey=(aColor.r+aColor.g+aColor.b)/3.0;\n"
    "\t\taColor.rgb=mix(vec3(aGrey),aColor.rgb,uSaturation);\n"
    "\t}\n"
    "\toColor=aColor;\n"
    "}\n";

// Zero until Startup has built the program; a second Startup sees it set and returns.
unsigned gProgram = 0;
// The framebuffer that was bound when Startup ran. It stands for the screen and need not be 0.
int gScreenFramebuffer = 0;
// The locations stay at -1 until Startup looks them up. GL ignores a write to location -1, which
// is also what it answers for a uniform the linker dropped.
int gUProjection = -1;
int gUModelView = -1;
int gUTexture0 = -1;
int gUTexture1 = -1;
int gUHasTexture0 = -1;
int gUHasTexture1 = -1;
int gUWhite = -1;
int gUWhiteColor = -1;
int gUSaturation = -1;
// Copies of the matrices in column-major order, as they are uploaded without transposing. They let
// the getters answer without asking GL.
float gProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float gModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float gTextureMatrix[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
float gWhiteColor[4] = {0, 0, 0, 0};
float gSaturation = 1.0f;
unsigned gVertexArray = 0;
unsigned gStreamVertices = 0;
unsigned gStreamIndices = 0;
// What BindTexture last put on each unit. Creating or updating a texture borrows unit 0 and then
// restores its binding from here, so a bind that bypasses BindTexture would be lost.
unsigned gBoundTexture[2] = {0, 0};

namespace
{

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Upload format and type of a texture format code; false for codes outside the table.
bool UploadFormat(int format, GLenum* upload, GLenum* type)
{
    switch (format)
    {
    case 0:
    case 8888:
        *upload = GL_RGBA;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case 1:
    case 565:
        *upload = GL_RGB;
        *type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case 2:
    case 4444:
        *upload = GL_RGBA;
        *type = GL_UNSIGNED_SHORT_4_4_4_4;
        return true;
    default: return false;
    }
}

void CompileInto(GLuint program, GLenum kind, char const* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // The log buffer is zeroed and its last byte kept back, so the text handed to Error is
    // terminated even when GL cuts the log short.
    if (compiled == GL_FALSE)
    {
        char log[1024];
        std::memset(log, 0, sizeof(log));
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        OS_Core::Error("Shader didn't compile: %s", log);
    }
    glAttachShader(program, shader);
}

// Attribute pointers refer to the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the
// caller binds its vertices first. Position takes bytes 0 to 11. VERTEX_NORMAL then has its UV at
// 24, with bytes 12 to 23 not read; the other formats have a colour at 12 and the UV at 16, and
// VERTEX_MULTITEXTURE a second UV at 24.
void SetVertexLayout(VertexFormat format, int stride)
{
    char const* base = nullptr;  // offsets into the bound array buffer
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base);
    if (format == VERTEX_NORMAL)
    {
        // With the array off, every vertex gets this constant white, so the texture shows
        // unchanged.
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        glEnableVertexAttribArray(1);
        // GL_TRUE scales the bytes to 0..1, so a colour byte of 51 reaches the shader as 0.2.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 12);
    }
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          base + (format == VERTEX_NORMAL ? 24 : 16));
    // The vertex array remembers what is enabled between draws, so attribute 3 has to be switched
    // off again; otherwise a later draw would still fetch a second UV through an old pointer.
    if (format == VERTEX_MULTITEXTURE)
    {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, base + 24);
    }
    else
        glDisableVertexAttribArray(3);
}

}  // namespace

// Codes outside the table count as 4 bytes here, whereas UploadFormat refuses them.
int BytesPerPixel(int format)
{
    switch (format)
    {
    case 1:
    case 2:
    case 565:
    case 4444: return 2;
    default: return 4;
    }
}

// Needs a current GL context. It must run before the other calls, since they write to the
// uniforms, buffers and vertex array made here.
void Startup()
{
    if (gProgram) return;

    GLint screen = 0;
    // Read before anything here binds another framebuffer, so that BindFramebuffer(0) can find its
    // way back to the screen.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    gScreenFramebuffer = screen;

    GLuint program = glCreateProgram();
    CompileInto(program, GL_VERTEX_SHADER, kVertexShaderSource);
    CompileInto(program, GL_FRAGMENT_SHADER, kFragmentShaderSource);
    // Attribute locations take effect at the next link, so they are bound before it. The numbers 0
    // to 3 are the ones SetVertexLayout uses.
    glBindAttribLocation(program, 0, "aPosition");
    glBindAttribLocation(program, 1, "aColor");
    glBindAttribLocation(program, 2, "aUV");
    glBindAttribLocation(program, 3, "aUV2");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE)
    {
        char log[1024];
        std::memset(log, 0, sizeof(log));
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        OS_Core::Error("Shaders didn't link: %s", log);
    }
    gProgram = program;

    // glUniform calls write to the program in use. Nothing here switches to another one
    // afterwards, so the setters below need not select it again.
    glUseProgram(gProgram);
    gUProjection = glGetUniformLocation(gProgram, "uProjection");
    gUModelView = glGetUniformLocation(gProgram, "uModelView");
    gUTexture0 = glGetUniformLocation(gProgram, "uTexture0");
    gUTexture1 = glGetUniformLocation(gProgram, "uTexture1");
    gUHasTexture0 = glGetUniformLocation(gProgram, "uHasTexture0");
    gUHasTexture1 = glGetUniformLocation(gProgram, "uHasTexture1");
    gUWhite = glGetUniformLocation(gProgram, "uWhite");
    gUWhiteColor = glGetUniformLocation(gProgram, "uWhiteColor");
    gUSaturation = glGetUniformLocation(gProgram, "uSaturation");

    // The samplers hold unit numbers, not texture names: 0 and 1 are the units BindTexture fills.
    glUniform1i(glGetUniformLocation(gProgram, "uSampler0"), 0);
    glUniform1i(glGetUniformLocation(gProgram, "uSampler1"), 1);

    glUniformMatrix4fv(gUProjection, 1, GL_FALSE, gProjection);
    glUniformMatrix4fv(gUModelView, 1, GL_FALSE, gModelView);
    glUniformMatrix4fv(gUTexture0, 1, GL_FALSE, gTextureMatrix[0]);
    glUniformMatrix4fv(gUTexture1, 1, GL_FALSE, gTextureMatrix[1]);
    glUniform1i(gUHasTexture0, 0);
    glUniform1i(gUHasTexture1, 0);
    glUniform1i(gUWhite, 0);
    glUniform4fv(gUWhiteColor, 1, gWhiteColor);
    glUniform1f(gUSaturation, gSaturation);

    // A core profile draws only with a vertex array bound. This one stays bound and keeps the
    // attribute switches, the pointers and the index buffer binding.
    glGenVertexArrays(1, &gVertexArray);
    glBindVertexArray(gVertexArray);
    glGenBuffers(1, &gStreamVertices);
    glGenBuffers(1, &gStreamIndices);
    // Every layout has a position, so attribute 0 is enabled once and SetVertexLayout sets just
    // its pointer.
    glEnableVertexAttribArray(0);

    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void SetProjection(float const* m)
{
    std::memcpy(gProjection, m, sizeof(gProjection));
    glUniformMatrix4fv(gUProjection, 1, GL_FALSE, gProjection);
}

void SetModelView(float const* m)
{
    std::memcpy(gModelView, m, sizeof(gModelView));
    glUniformMatrix4fv(gUModelView, 1, GL_FALSE, gModelView);
}

// Any unit other than 0 means the second one, and a null matrix resets that unit to identity.
void SetTextureMatrix(int unit, float const* m)
{
    int entry = unit ? 1 : 0;
    std::memcpy(gTextureMatrix[entry], m ? m : kIdentity, sizeof(gTextureMatrix[entry]));
    glUniformMatrix4fv(entry ? gUTexture1 : gUTexture0, 1, GL_FALSE, gTextureMatrix[entry]);
}

// Points at the live copy, so the values change with the next SetProjection; copy them to restore
// them later.
float const* GetProjection()
{
    return gProjection;
}

float const* GetTextureMatrix(int unit)
{
    return gTextureMatrix[unit ? 1 : 0];
}

void SetBlend(BlendMode mode)
{
    switch (static_cast<int>(mode))
    {
    case BLEND_NORMAL: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    // Alpha is blended separately so that a target drawn into keeps its true coverage. A source
    // alpha of 0.5 over an empty pixel stores 0.5 here, where BLEND_NORMAL would store 0.5 * 0.5 =
    // 0.25.
    case BLEND_NORMAL_TARGET:
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_ADDITIVE: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    // The result is the destination times the source, so white leaves the picture as it is and
    // black turns it black.
    case BLEND_MULTIPLY: glBlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    default: break;
    }
}

void SetWhite(bool on)
{
    glUniform1i(gUWhite, on ? 1 : 0);
}

void SetWhiteColor(float const* rgba)
{
    std::memcpy(gWhiteColor, rgba, sizeof(gWhiteColor));
    glUniform4fv(gUWhiteColor, 1, gWhiteColor);
}

// Values of 1 and above leave colours untouched, since the shader skips the step; 0 gives full
// grey.
void SetSaturation(float saturation)
{
    gSaturation = saturation;
    glUniform1f(gUSaturation, gSaturation);
}

// The value names the winding that counts as the front; faces wound the other way are dropped, as
// GL culls back faces by default.
void SetCull(Cull cull)
{
    if (cull == CULL_NONE)
    {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glFrontFace(cull == CULL_FRONT_CW ? GL_CW : GL_CCW);
}

// GL counts x and y from the lower left corner of the framebuffer. The rectangle is ignored when
// on is false, and while it is on it limits clears as well as draws.
void SetClip(bool on, int x, int y, int w, int h)
{
    if (!on)
    {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
}

void SetViewport(int x, int y, int w, int h)
{
    glViewport(x, y, w, h);
}

// Either pointer may be null. xywh takes four ints and depthRange two floats, near and far.
void GetViewport(int* xywh, float* depthRange)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (xywh)
        for (int i = 0; i < 4; i++) xywh[i] = viewport[i];
    if (depthRange) glGetFloatv(GL_DEPTH_RANGE, depthRange);
}

void SetDepthTest(bool on)
{
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

// The mask also governs clearing: while writes are off, Clear and ClearDepth leave the depth
// buffer as it was.
void SetDepthWrites(bool on)
{
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void SetDepthOrder(DepthTest order)
{
    static constexpr GLenum kOrders[5] = {GL_LEQUAL, GL_GREATER, GL_EQUAL, GL_LESS, GL_GEQUAL};
    int index = static_cast<int>(order);
    // An order outside 0..4 keeps the comparison that is in force.
    if (index < 0 || index > 4) return;
    glDepthFunc(kOrders[index]);
}

void SetDepthBias(float b)
{
    glPolygonOffset(1.0f, b);
}

unsigned CreateTexture(int w, int h, int format, void const* pixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps. Just level 0 is uploaded, so without this the
    // texture would be incomplete and would not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLenum upload, type;
    if (UploadFormat(format, &upload, &type))
    {
        // Rows of 2-byte pixels with an odd width are not 4-byte aligned.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(upload), w, h, 0, upload, type, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, gBoundTexture[0]);
    return texture;
}

// pixels is RGBA bytes, and rowPixels is the width of the image it points into. A 10-pixel-wide
// patch from an image 64 wide passes 64, so that GL steps 256 bytes from row to row.
void UpdateTexture(unsigned texture, int x, int y, int w, int h, void const* pixels, int rowPixels)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Back to tightly packed rows, which CreateTexture counts on.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, gBoundTexture[0]);
}

void DeleteTexture(unsigned texture)
{
    GLuint name = texture;
    glDeleteTextures(1, &name);
    // GL unbinds a deleted texture by itself. The record follows, or the next restore would bind a
    // name that no longer exists.
    for (unsigned& bound : gBoundTexture)
        if (bound == texture) bound = 0;
}

void BindTexture(int unit, unsigned texture, bool filter)
{
    int entry = unit ? 1 : 0;
    gBoundTexture[entry] = texture;
    glActiveTexture(entry ? GL_TEXTURE1 : GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The filter belongs to the texture, not the unit, so it is set again at each bind and one
    // texture can be drawn both smooth and sharp.
    if (texture != 0)
    {
        GLint mode = filter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    }
    // Tells the shader whether to sample this unit at all; for texture 0 it uses the vertex colour
    // alone.
    glUniform1i(entry ? gUHasTexture1 : gUHasTexture0, texture != 0 ? 1 : 0);
    // Unit 0 is left active because WrapTexture works on whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
}

// Applies to the texture now on unit 0, so bind that texture first. The mode stays with the
// texture afterwards.
void WrapTexture(bool wrap)
{
    GLint mode = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

// The earlier binding is put back, so a target can be made in the middle of a frame without
// redirecting the drawing. The texture is attached as colour alone, and there is no depth buffer
// behind it.
unsigned CreateFramebuffer(unsigned texture)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return framebuffer;
}

void DeleteFramebuffer(unsigned framebuffer)
{
    GLuint name = framebuffer;
    glDeleteFramebuffers(1, &name);
}

void BindFramebuffer(unsigned framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER,
                      framebuffer ? framebuffer : static_cast<GLuint>(gScreenFramebuffer));
}

// Reads from the lower left corner of the bound framebuffer, lowest row first. out must hold w * h
// * BytesPerPixel(format) bytes; a format without a case below leaves it unwritten.
void ReadPixels(int w, int h, int format, void* out)
{
    if (!out || w <= 0 || h <= 0) return;
    // Rows come out packed, whatever their byte width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    switch (format)
    {
    case 0:
    case 8888: glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out); break;
    case 1:
    case 565: glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out); break;
    default: break;
    }
}

void Clear(float r, float g, float b, float a, bool depth)
{
    glClearColor(r, g, b, a);
    if (depth)
    {
        // Set each time because ClearDepth may have left another clear value behind.
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    else
        glClear(GL_COLOR_BUFFER_BIT);
}

void ClearDepth(float depth)
{
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Copies the vertices into the shared stream buffer on each call, so the caller's memory is free
// again on return. Without indices, each three vertices make a triangle; with them, indexCount
// counts 16-bit indices, not bytes or triangles.
void Draw(VertexFormat format, void const* vertices, int vertexCount, int stride,
          short const* indices, int indexCount)
{
    if (!vertices || vertexCount <= 0 || stride <= 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, gStreamVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * stride, vertices,
                 GL_STREAM_DRAW);
    SetVertexLayout(format, stride);
    if (!indices)
    {
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        return;
    }
    if (indexCount <= 0) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gStreamIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 2, indices,
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

// Both sizes are in bytes. The caller owns the two names and frees them with DeleteShape. The new
// buffers stay bound, which does no harm to later draws because Draw and DrawShape bind their own.
void CreateShape(void const* vertices, int vertexBytes, short const* indices, int indexBytes,
                 unsigned* vertexBuffer, unsigned* indexBuffer)
{
    GLuint names[2] = {0, 0};
    glGenBuffers(2, names);
    glBindBuffer(GL_ARRAY_BUFFER, names[0]);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices, GL_STATIC_DRAW);
    if (vertexBuffer) *vertexBuffer = names[0];
    if (indexBuffer) *indexBuffer = names[1];
}

void DeleteShape(unsigned vertexBuffer, unsigned indexBuffer)
{
    GLuint names[2] = {vertexBuffer, indexBuffer};
    glDeleteBuffers(2, names);
}

// The vertices must have the VERTEX_2D layout: position at 0, colour at 12, UV at 16.
void DrawShape(unsigned vertexBuffer, unsigned indexBuffer, int stride, int indexCount)
{
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    SetVertexLayout(VERTEX_2D, stride);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void Flush()
{
    glFlush();
}

}  // namespace Render
