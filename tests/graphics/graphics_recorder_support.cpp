/*
 * Turns calls on the fake graphics core into data the tests can compare. Calls that change state
 * append a text to calls, draws also copy their geometry together with the texture and white flag
 * current at that moment, and textures get handles from one running counter. The query functions
 * Count, Log, Vertices, Triangles and Quads only read these lists, so they cover what happened
 * since the last Clear. The settings half keeps strings in a map and lists each write, and
 * RecordedGraphics joins both to a Graphics that is ready to draw.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics_recorder.h"

// "%g" keeps six significant digits and drops trailing zeros, so 30.0f logs as "30" and 0.5f as
// "0.5". Expected log texts depend on this form.
std::string Num(float v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
}

RecordingCore::RecordingCore()
{
    // Starts all five matrices as identity: in a flat 4 x 4 array the diagonal sits at 0, 5, 10
    // and 15, the multiples of 5.
    for (auto& m : matrices)
        for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// A plain prefix match, so "Clear" also counts "ClearZ", and "SetTexture(1" also counts
// "SetTexture(12)". Include the closing bracket to match one exact call.
int RecordingCore::Count(const std::string& prefix) const
{
    int n = 0;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) n++;
    return n;
}

std::string RecordingCore::Log() const
{
    std::string out;
    for (const std::string& c : calls)
    {
        if (!out.empty()) out += "; ";
        out += c;
    }
    return out;
}

std::vector<Vertex2D> RecordingCore::Vertices() const
{
    std::vector<Vertex2D> out;
    for (const RecordedDraw& d : draws) out.insert(out.end(), d.vertices.begin(), d.vertices.end());
    return out;
}

// Adds up the triangle counts the draws were given; the copied vertices and indices are not
// consulted.
int RecordingCore::Triangles(const std::string& kind) const
{
    int n = 0;
    for (const RecordedDraw& d : draws)
        if (d.kind == kind) n += d.triangles;
    return n;
}

std::vector<RecordedQuad> RecordingCore::Quads() const
{
    std::vector<RecordedQuad> out;
    for (const RecordedDraw& d : draws)
    {
        if (d.kind != "indexed") continue;
        const std::vector<Vertex2D>& v = d.vertices;
        // Takes the vertices four at a time in list order and ignores the indices. Writing i + 3 <
        // size avoids subtracting from an unsigned size, which would wrap around for an empty
        // draw; a remainder under four is dropped, so 10 vertices give 2 quads.
        for (size_t i = 0; i + 3 < v.size(); i += 4)
        {
            RecordedQuad q;
            q.texture = d.texture;
            q.white = d.white;
            // Corners at x 0, 1, 0, 1 give a centre x of 0.5 with firstX 0; drawn mirrored as 1,
            // 0, 1, 0 the centre stays and firstX becomes 1.
            q.centre = ZarnPoint((v[i].x + v[i + 1].x + v[i + 2].x + v[i + 3].x) / 4.0f,
                                 (v[i].y + v[i + 1].y + v[i + 2].y + v[i + 3].y) / 4.0f);
            q.firstX = v[i].x;
            q.color = v[i].color;
            out.push_back(q);
        }
    }
    return out;
}

// Logs nothing and leaves created alone, so a test can set up pages without disturbing the log it
// compares. The handle comes from the same counter as loaded textures and render targets, and
// erasing a texture does not free its number.
int RecordingCore::AddTexture(int w, int h)
{
    RecordedTexture t;
    t.w = w;
    t.h = h;
    textures[nextTexture] = t;
    return nextTexture++;
}

void RecordingCore::OS_SetResolution(int w, int h, bool fullscreen)
{
    calls.push_back("OS_SetResolution(" + std::to_string(w) + "," + std::to_string(h) + "," +
                    (fullscreen ? "1" : "0") + ")");
    // Kept for OS_GetResolution and GetViewport; SetResolution below only logs and does not change
    // this size.
    resolutionWidth = w;
    resolutionHeight = h;
}

void RecordingCore::OS_GetResolution(int* w, int* h)
{
    if (w) *w = resolutionWidth;
    if (h) *h = resolutionHeight;
}

bool RecordingCore::OS_QueryWindow(int* record)
{
    // On failure the record stays untouched; on success the caller must supply room for three
    // ints.
    if (!windowQueryWorks) return false;
    for (int i = 0; i < 3; i++) record[i] = windowRecord[i];
    return true;
}

void RecordingCore::SetResolution(int w, int h, bool fullscreen)
{
    calls.push_back("SetResolution(" + std::to_string(w) + "," + std::to_string(h) + "," +
                    (fullscreen ? "1" : "0") + ")");
}

bool RecordingCore::Query(const char* name)
{
    calls.push_back(std::string("Query(") + name + ")");
    // Answers false to every name, so code under test takes its path for an absent capability.
    return false;
}

bool RecordingCore::IsTooBigForWindowed(int w, int h)
{
    // Leaves 100 pixels of the desktop height free: on a 1920 x 1080 desktop a height of 980 still
    // fits and 981 does not, while the full width is allowed.
    return w > desktopWidth || h > desktopHeight - 100;
}

void RecordingCore::GetAvailableResolutions(Array<IPoint>& out)
{
    // Appends without emptying the list; clearing old entries is up to the caller.
    for (IPoint p : modes) out.Add(p);
}

void RecordingCore::Multitasking(bool active)
{
    calls.push_back(std::string("Multitasking(") + (active ? "1" : "0") + ")");
}

void RecordingCore::Clear(float r, float g, float b, float a)
{
    calls.push_back("Clear(" + Num(r) + "," + Num(g) + "," + Num(b) + "," + Num(a) + ")");
}

void RecordingCore::Filter(bool linear)
{
    calls.push_back(std::string("Filter(") + (linear ? "1" : "0") + ")");
}

void RecordingCore::RenderWhite(bool on)
{
    calls.push_back(std::string("RenderWhite(") + (on ? "1" : "0") + ")");
    // Remembered because both draw functions copy it into their record; a later change does not
    // affect draws already recorded.
    white = on;
}

void RecordingCore::SetRenderWhiteColor(float* rgba)
{
    calls.push_back("SetRenderWhiteColor(" + Num(rgba[0]) + "," + Num(rgba[1]) + "," +
                    Num(rgba[2]) + "," + Num(rgba[3]) + ")");
}

void RecordingCore::RenderSaturation(float s)
{
    calls.push_back("RenderSaturation(" + Num(s) + ")");
}

void RecordingCore::RenderBlurred(float b)
{
    calls.push_back("RenderBlurred(" + Num(b) + ")");
}

void RecordingCore::SetShader(int program)
{
    calls.push_back("SetShader(" + std::to_string(program) + ")");
}

void RecordingCore::SetTexture(int texture, char*)
{
    calls.push_back("SetTexture(" + std::to_string(texture) + ")");
    // Any handle is accepted, -1 for unbinding included, and binding the same one again is logged
    // again, so redundant binds show up in the tests.
    boundTexture = texture;
    bound.push_back(texture);
}

// Leaves boundTexture as it is: a recorded draw names only the texture given to SetTexture.
void RecordingCore::SetMultiTexture(int unit, int texture, char* name)
{
    calls.push_back("SetMultiTexture(" + std::to_string(unit) + "," + std::to_string(texture) +
                    (name ? std::string(",") + name : std::string()) + ")");
}

int RecordingCore::LoadTexture(int w, int h, unsigned char* rgba, int format)
{
    calls.push_back("LoadTexture(" + std::to_string(w) + "," + std::to_string(h) + "," +
                    std::to_string(format) + ")");
    RecordedTexture t;
    t.w = w;
    t.h = h;
    t.format = format;
    // Copies four bytes per pixel whatever the format, 64 x 32 giving 8192 bytes; the cast makes
    // the product size_t before it can overflow an int. With null pixels or an empty size the
    // texture is still made, just without pixels.
    if (rgba && w > 0 && h > 0) t.pixels.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
    textures[nextTexture] = t;
    return nextTexture++;
}

int RecordingCore::CreateRenderer(int w, int h, bool alpha, bool readback)
{
    calls.push_back("CreateRenderer(" + std::to_string(w) + "," + std::to_string(h) + ")");
    RecordedTexture t;
    t.w = w;
    t.h = h;
    t.renderer = true;
    // These two flags do not appear in the logged text, so a test has to read them from the
    // texture record.
    t.alpha = alpha;
    t.readback = readback;
    textures[nextTexture] = t;
    created.push_back(nextTexture);
    return nextTexture++;
}

void RecordingCore::UnloadTexture(int texture)
{
    calls.push_back("UnloadTexture(" + std::to_string(texture) + ")");
    // Noted even for a handle that is not alive, so a double release appears twice here, while
    // erasing an unknown handle does nothing.
    unloaded.push_back(texture);
    textures.erase(texture);
}

void RecordingCore::GetTextureDimensions(int texture, int* w, int* h)
{
    auto it = textures.find(texture);
    // An unknown handle leaves both outputs unchanged, so the caller's starting values survive.
    if (it == textures.end()) return;
    *w = it->second.w;
    *h = it->second.h;
}

void RecordingCore::SetRenderTarget(int texture)
{
    calls.push_back("SetRenderTarget(" + std::to_string(texture) + ")");
    targets.push_back(texture);
}

unsigned char* RecordingCore::GetRenderTargetPixels()
{
    calls.push_back("GetRenderTargetPixels");
    // Points straight into readPixels, so it holds only until that vector is resized or replaced.
    return readPixels.empty() ? nullptr : readPixels.data();
}

void RecordingCore::DrawShape(void* vertices, int triangles, int stride)
{
    calls.push_back("DrawShape(" + std::to_string(triangles) + ")");
    RecordedDraw d;
    d.kind = "triangles";
    const Vertex2D* v = static_cast<const Vertex2D*>(vertices);
    // Copied because the caller may refill its buffer after the draw. The copy steps by Vertex2D,
    // three per triangle; stride is recorded but not used to walk the data.
    d.vertices.assign(v, v + triangles * 3);
    d.triangles = triangles;
    d.stride = stride;
    d.texture = boundTexture;
    d.white = white;
    draws.push_back(d);
}

void RecordingCore::DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangles,
                                     int stride)
{
    calls.push_back("DrawIndexedShape(" + std::to_string(vertexCount) + "," +
                    std::to_string(triangles) + ")");
    RecordedDraw d;
    d.kind = "indexed";
    const Vertex2D* v = static_cast<const Vertex2D*>(vertices);
    d.vertices.assign(v, v + vertexCount);
    const short* i = static_cast<const short*>(indices);
    // Three indices per triangle: a quad drawn as (4,2) keeps 4 vertices and 6 indices. Null
    // indices leave the list empty.
    if (i) d.indices.assign(i, i + triangles * 3);
    d.triangles = triangles;
    d.stride = stride;
    d.texture = boundTexture;
    d.white = white;
    draws.push_back(d);
}

void RecordingCore::Clip(float x1, float y1, float x2, float y2)
{
    calls.push_back("Clip(" + Num(x1) + "," + Num(y1) + "," + Num(x2) + "," + Num(y2) + ")");
}

void RecordingCore::SetMatrix(int kind, void* m)
{
    calls.push_back("SetMatrix(" + std::to_string(kind) + (m ? "" : ",null") + ")");
    // A kind outside 0 to 4 is logged but not stored, which keeps the write inside the array; null
    // for a valid kind resets it to identity.
    if (kind < 0 || kind > 4) return;
    if (m)
        std::memcpy(matrices[kind], m, sizeof(matrices[kind]));
    else
        for (int i = 0; i < 16; i++) matrices[kind][i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void RecordingCore::GetMatrix(int kind, void* out)
{
    if (kind < 0 || kind > 4) return;
    std::memcpy(out, matrices[kind], sizeof(matrices[kind]));
}

void RecordingCore::GetViewport(float* out)
{
    // Fills six floats, taking the size from the last OS_SetResolution even while a render target
    // is set.
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = static_cast<float>(resolutionWidth);
    out[3] = static_cast<float>(resolutionHeight);
    out[4] = 0.0f;
    out[5] = 1.0f;
}

void RecordingCore::Set2DCamera(int w, int h)
{
    calls.push_back("Set2DCamera(" + std::to_string(w) + "," + std::to_string(h) + ")");
}

void RecordingCore::Set2DRenderToCamera(int w, int h, int rw, int rh)
{
    calls.push_back("Set2DRenderToCamera(" + std::to_string(w) + "," + std::to_string(h) + "," +
                    std::to_string(rw) + "," + std::to_string(rh) + ")");
}

void RecordingCore::WantZBuffer(float zNear, float depth)
{
    calls.push_back("WantZBuffer(" + Num(zNear) + "," + Num(depth) + ")");
}

void RecordingCore::SetZOrder(char order)
{
    // The char is promoted to int, so the log shows its number and not a character.
    calls.push_back("SetZOrder(" + std::to_string(order) + ")");
}

// Settings
// ---------------------------------------------------------------------------------------------

IPoint MemorySettings::GetIPoint(const char* key, IPoint def)
{
    auto it = values.find(key);
    if (it == values.end()) return def;
    int x = 0;
    int y = 0;
    // The default is only for a missing key. A stored text that does not parse, such as "1920 x
    // 1080", gives (0,0) instead.
    if (std::sscanf(it->second.c_str(), "%d,%d", &x, &y) != 2) return IPoint(0, 0);
    return IPoint(x, y);
}

bool MemorySettings::GetBool(const char* key, bool def)
{
    auto it = values.find(key);
    if (it == values.end()) return def;
    // Only the exact text "true" counts; "1" or "True" reads as false, whatever the default.
    return it->second == "true";
}

void MemorySettings::SetIPoint(const char* key, IPoint value)
{
    values[key] = std::to_string(value.x) + "," + std::to_string(value.y);
    // Logged as "key=value", also when the value is unchanged, so an empty writes list proves that
    // nothing was stored.
    writes.push_back(std::string(key) + "=" + values[key]);
}

void MemorySettings::SetBool(const char* key, bool value)
{
    values[key] = value ? "true" : "false";
    writes.push_back(std::string(key) + "=" + values[key]);
}

void MemorySettings::RegisterBool(const char* key, bool* variable, bool def)
{
    // Keeps the caller's pointer and sets the variable at once from the store or the default;
    // nothing is written to values.
    registered[key] = variable;
    *variable = GetBool(key, def);
}

RecordedGraphics::RecordedGraphics()
{
    // The order matters: the page size is fixed before the frame begins, and the log is cleared
    // last so that a test sees only its own calls.
    g.SetPageSize(800, 600);
    g.BeginRender();
    core.Clear();
}
