// The application's one Graphics and the link through which the application framework (which
// sits below the drawing layer) reaches it; the default settings link.
#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "app/zarn_settings.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"

// Both install functions below point this at the Graphics inside the link they install, so the
// later call wins. It is null until one of them has run.
Graphics* gGraphicsPtr = nullptr;

namespace
{

// Forwards the framework's drawing calls to the Graphics it holds as a member.
class GraphicsAppLink : public AppGraphicsLink
{
public:
    // The core goes straight to the Graphics constructor. InstallGraphics leaves it null, while
    // InstallHeadlessGraphics passes its own.
    explicit GraphicsAppLink(GraphicsCoreLink* core = nullptr) : mGraphics(core) {}
    // Held by value, so the Graphics lives exactly as long as this link. gGraphicsPtr and the
    // references returned by the install functions point into it.
    Graphics mGraphics;

    void Go() override { mGraphics.Go(); }
    void Stop() override { mGraphics.Stop(); }
    void Threading() override { mGraphics.Threading(); }
    bool IsSmallScreen() override { return mGraphics.IsSmallScreen(); }
    int PageWidth() override { return mGraphics.GetPageWidth(); }
    int PageHeight() override { return mGraphics.GetPageHeight(); }
    float ReservedMarginX() override { return mGraphics.GetReservedMargins().x; }
    float ReservedMarginY() override { return mGraphics.GetReservedMargins().y; }
    void ThreadLock(bool lock) override { mGraphics.ThreadLock(lock); }
    void BeginRender() override { mGraphics.BeginRender(); }
    void EndRender() override { mGraphics.EndRender(); }
    void Show() override { mGraphics.Show(); }
    void PushClip() override { mGraphics.PushClip(); }
    void Clip(ZarnRect r) override { mGraphics.Clip(r.x, r.y, r.w, r.h); }
    void PopClip() override { mGraphics.PopClip(); }
    void PushTranslate() override { mGraphics.PushTranslate(); }
    void PopTranslate() override { mGraphics.PopTranslate(); }
    void PushColor() override { mGraphics.PushColor(); }
    void PopColor() override { mGraphics.PopColor(); }
    void Translate(float x, float y) override { mGraphics.Translate(x, y); }
    ZarnRect GetClipRect() override { return mGraphics.GetClipRect(); }
    ZarnPoint GetTranslate() override { return mGraphics.GetTranslate(); }
    void SetTranslate(ZarnPoint p) override { mGraphics.SetTranslate(p); }
    ZarnPoint GetBaseTranslate() override { return mGraphics.GetBaseTranslate(); }
    void SetBaseTranslate(ZarnPoint p) override { mGraphics.SetBaseTranslate(p); }
    void Multitasking(bool active) override { mGraphics.Multitasking(active); }
    void SystemNotify(String text) override { mGraphics.SystemNotify(text); }
    bool IsTimeBeforeVSync(uint32_t lastDraw, uint32_t lastDrawTime) override
    {
        // Goes to the core directly, as Screenshot does; the other forwards use methods of
        // Graphics itself.
        return mGraphics.Core().IsTimeBeforeVSync(lastDraw, lastDrawTime);
    }
    void Screenshot() override { mGraphics.Core().Screenshot(); }
    void ToggleFullscreen() override
    {
        // Sets the current size again with the fullscreen flag inverted, so toggling changes the
        // mode but asks for the same width and height.
        mGraphics.SetResolution(mGraphics.GetResolutionWidth(), mGraphics.GetResolutionHeight(),
                                !mGraphics.IsFullscreen());
    }
};

}  // namespace

// The first call makes the link and later calls reuse it, so they return the same Graphics. Each
// call still repoints gGraphicsPtr and hands the link to the given app. A null app is allowed: the
// Graphics is then reachable only through the pointer and the returned reference.
Graphics& InstallGraphics(App* app)
{
    // Never destroyed: the application object is static and uses its links to the end of its
    // destructor.
    static GraphicsAppLink* link = new GraphicsAppLink;
    gGraphicsPtr = &link->mGraphics;
    if (app) app->SetGraphicsLink(link);
    return link->mGraphics;
}

// Unlike InstallGraphics, this makes a new link on every call, so a second call yields a fresh
// Graphics and moves gGraphicsPtr to it. The Graphics keeps the core it is given, so the core has
// to live as long as the process does.
Graphics& InstallHeadlessGraphics(App* app, GraphicsCoreLink* core)
{
    // The default window is in the settings already (SetDefaultResolution writes it there).
    auto* link = new GraphicsAppLink(core);  // lives to the end of the process, as above
    gGraphicsPtr = &link->mGraphics;
    if (app) app->SetGraphicsLink(link);
    return link->mGraphics;
}

// The default settings link: the application's settings store.
// ---------------------------------------------------------------------------------------------

namespace
{

// Looks the store up through AppSettings() on each call instead of keeping a pointer, so it can be
// made before the store exists. With no store, reads answer the caller's default, Exists answers
// false and writes are dropped.
class AppSettingsForGraphics : public GraphicsSettingsLink
{
public:
    bool Exists(const char* key) override
    {
        Settings* store = AppSettings();
        return store && store->Exists(String(key));
    }
    IPoint GetIPoint(const char* key, IPoint def) override
    {
        Settings* store = AppSettings();
        return store ? store->GetIPoint(String(key), def) : def;
    }
    bool GetBool(const char* key, bool def) override
    {
        Settings* store = AppSettings();
        return store ? store->GetBool(String(key), def) : def;
    }
    void SetIPoint(const char* key, IPoint value) override
    {
        if (Settings* store = AppSettings()) store->SetIPoint(String(key), value);
    }
    void SetBool(const char* key, bool value) override
    {
        if (Settings* store = AppSettings()) store->SetBool(String(key), value);
    }
    void RegisterBool(const char* key, bool* variable, bool def) override
    {
        // The variable is passed on by reference, so it must not be null once there is a store.
        // Without a store it is left untouched.
        if (Settings* store = AppSettings()) store->RegisterVariable(String(key), *variable, def);
    }
};

}  // namespace

GraphicsSettingsLink* DefaultGraphicsSettingsLink()
{
    // Made on the first call and shared by every caller, which works because the class has no
    // state of its own.
    static GraphicsSettingsLink* link = new AppSettingsForGraphics;
    return link;
}
