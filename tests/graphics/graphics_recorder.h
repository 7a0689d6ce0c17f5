// The recording graphics core of the tests: every call is logged as a short text, the vertex and
// index lists handed to the draws are copied, the textures made are kept with their pixels (and
// forgotten when released), and the matrices set are kept so that reading them back answers what
// was set. A fake settings store keeps its values in memory.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/zarn_vertex.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"

struct RecordedDraw
{
    std::string kind;  // "indexed" or "triangles"
    std::vector<Vertex2D> vertices;
    std::vector<short> indices;
    int triangles = 0;
    int stride = 0;
    int texture = -1;    // the texture bound at the draw
    bool white = false;  // RenderWhite was on at the draw
};

// One four-vertex quad of an indexed draw, as the sprite tests look at it.
struct RecordedQuad
{
    int texture = -1;
    bool white = false;
    ZarnPoint centre;     // the mean of its four corners
    float firstX = 0.0f;  // the x of its first corner: right of the centre when mirrored
    uint32_t color = 0;   // the colour of its first corner
};

// A texture made on the core: loaded from pixels, or a render target.
struct RecordedTexture
{
    int w = 0;
    int h = 0;
    int format = 0;
    bool renderer = false;
    bool alpha = false;
    bool readback = false;
    std::vector<unsigned char> pixels;  // RGBA8 as uploaded
};

class RecordingCore : public GraphicsCoreLink
{
public:
    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
    float matrices[5][16] = {};
    int boundTexture = -1;
    bool white = false;
    int resolutionWidth = 800;
    int resolutionHeight = 600;
    bool zoomed = false;
    float zDepth = 0.0f;
    int windowRecord[3] = {0, 0, 0};
    bool windowQueryWorks = true;
    std::vector<IPoint> modes;
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    int nextTexture = 0;
    // The textures alive on the core, by handle.
    std::map<int, RecordedTexture> textures;
    // The handles made by CreateRenderer, released by UnloadTexture, bound by SetTexture and made
    // render targets by SetRenderTarget, in order.
    std::vector<int> created;
    std::vector<int> unloaded;
    std::vector<int> bound;
    std::vector<int> targets;
    // What GetRenderTargetPixels answers (nothing while empty).
    std::vector<unsigned char> readPixels = std::vector<unsigned char>(16, 0);

    RecordingCore();

    void Clear() { calls.clear(), draws.clear(); }
    // How many logged calls begin with the text.
    int Count(const std::string& prefix) const;
    // The calls logged since the last Clear, joined by "; ".
    std::string Log() const;
    // Every vertex of the draws since the last Clear, in order.
    std::vector<Vertex2D> Vertices() const;
    // The triangles of the draws of one kind ("indexed" or "triangles") since the last Clear.
    int Triangles(const std::string& kind) const;
    // The quads of the indexed draws since the last Clear, in order.
    std::vector<RecordedQuad> Quads() const;
    // A texture of the given size, as if a page had been loaded; its handle.
    int AddTexture(int w, int h);
    bool Alive(int texture) const { return textures.count(texture) != 0; }

    void OS_SetResolution(int w, int h, bool fullscreen) override;
    void OS_GetResolution(int* w, int* h) override;
    bool OS_QueryWindow(int* record) override;
    void Startup() override { calls.push_back("Startup"); }
    void Shutdown() override { calls.push_back("Shutdown"); }
    void Initialize() override { calls.push_back("Initialize"); }
    void SetResolution(int w, int h, bool fullscreen) override;
    bool Query(const char* name) override;
    bool IsZoomed() override { return zoomed; }
    bool IsTooBigForWindowed(int w, int h) override;
    void GetAvailableResolutions(Array<IPoint>& out) override;
    void Multitasking(bool active) override;
    void BeginRender() override { calls.push_back("BeginRender"); }
    void EndRender() override { calls.push_back("EndRender"); }
    void Show() override { calls.push_back("Show"); }
    void Clear(float r, float g, float b, float a) override;
    void ClearZ(float depth) override { calls.push_back("ClearZ"); }
    void Wrap() override { calls.push_back("Wrap"); }
    void Clamp() override { calls.push_back("Clamp"); }
    void Filter(bool linear) override;
    void RenderNormal() override { calls.push_back("RenderNormal"); }
    void RenderAdditive() override { calls.push_back("RenderAdditive"); }
    void RenderMultiply() override { calls.push_back("RenderMultiply"); }
    void RenderWhite(bool on) override;
    void SetRenderWhiteColor(float* rgba) override;
    void RenderSaturation(float s) override;
    void RenderBlurred(float b) override;
    void CullNone() override { calls.push_back("CullNone"); }
    void CullCW() override { calls.push_back("CullCW"); }
    void CullCCW() override { calls.push_back("CullCCW"); }
    void SetShader(int program) override;
    void SetTexture(int texture, char* name) override;
    void SetMultiTexture(int unit, int texture, char* name) override;
    int LoadTexture(int w, int h, unsigned char* rgba, int format) override;
    int CreateRenderer(int w, int h, bool alpha, bool readback) override;
    void UnloadTexture(int texture) override;
    void GetTextureDimensions(int texture, int* w, int* h) override;
    void SetRenderTarget(int texture) override;
    unsigned char* GetRenderTargetPixels() override;
    // A real lock as well as a logged call: Graphics creates textures under it, also from the
    // helper threads that load a sheet's pages at once.
    void ThreadLock() override
    {
        lock.lock();
        LockDepth()++;
        calls.push_back("ThreadLock");
    }
    void ThreadUnlock() override
    {
        calls.push_back("ThreadUnlock");
        if (LockDepth() <= 0) return;  // only a thread that holds the lock releases it
        LockDepth()--;
        lock.unlock();
    }
    static int& LockDepth()
    {
        static thread_local int depth = 0;
        return depth;
    }
    std::recursive_mutex lock;
    void DrawShape(void* vertices, int triangles, int stride) override;
    void DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangles,
                          int stride) override;
    void Clip() override { calls.push_back("Clip()"); }
    void Clip(float x1, float y1, float x2, float y2) override;
    void SetMatrix(int kind, void* m) override;
    void GetMatrix(int kind, void* out) override;
    void GetViewport(float* out) override;
    void Set2DCamera(int w, int h) override;
    void Set2DRenderToCamera(int w, int h, int rw, int rh) override;
    void WantZBuffer(float zNear, float depth) override;
    float GetZDepth() override { return zDepth; }
    void EnableZBuffer() override { calls.push_back("EnableZBuffer"); }
    void DisableZBuffer() override { calls.push_back("DisableZBuffer"); }
    void SetZOrder(char order) override;
    void DisableFog() override { calls.push_back("DisableFog"); }
};

class MemorySettings : public GraphicsSettingsLink
{
public:
    std::map<std::string, std::string> values;
    std::vector<std::string> writes;
    std::map<std::string, bool*> registered;

    bool Exists(const char* key) override { return values.count(key) != 0; }
    IPoint GetIPoint(const char* key, IPoint def) override;
    bool GetBool(const char* key, bool def) override;
    void SetIPoint(const char* key, IPoint value) override;
    void SetBool(const char* key, bool value) override;
    void RegisterBool(const char* key, bool* variable, bool def) override;
};

// A Graphics on a recorder with a 800 x 600 page and one frame begun; the log is cleared.
struct RecordedGraphics
{
    RecordingCore core;
    MemorySettings settings;
    Graphics g{&core, &settings};

    RecordedGraphics();
};

// Text of a float as the logs print it ("%g").
std::string Num(float v);
