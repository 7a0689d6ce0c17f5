// The web menu in the running program.
#include "webmenu/webmenu_program.h"

#include <glib.h>
#include <gdk/gdkkeysyms.h>

#include "app/zarn_app.h"
#include "app/zarn_cpu.h"
#include "graphics/zarn_graphics.h"
#include "shell/zarn_shell_links.h"
#include "webmenu/webmenu_bridge.h"
#include "webmenu/webmenu_gtk.h"
#include "webmenu/webmenu_overlay.h"
#include "webmenu/webmenu_scheme.h"

#include <unistd.h>
#include <string>

namespace
{
// The GDK key value of an SDL scancode the page needs beyond typed characters; 0 for none.
unsigned KeyvalOf(int scancode)
{
    switch (scancode)
    {
    case 40: return GDK_KEY_Return;
    case 41: return GDK_KEY_Escape;
    case 42: return GDK_KEY_BackSpace;
    case 43: return GDK_KEY_Tab;
    case 74: return GDK_KEY_Home;
    case 75: return GDK_KEY_Page_Up;
    case 76: return GDK_KEY_Delete;
    case 77: return GDK_KEY_End;
    case 78: return GDK_KEY_Page_Down;
    case 79: return GDK_KEY_Right;
    case 80: return GDK_KEY_Left;
    case 81: return GDK_KEY_Down;
    case 82: return GDK_KEY_Up;
    default: return 0;
    }
}

// The page's view: a CPU over the whole page.
class WebMenuView : public CPU
{
public:
    explicit WebMenuView(WebKitMenuHost& host) : mHost(host), mOverlay(host) {}

    void Update() override
    {
        if (gGraphicsPtr)
        {
            PageView view = CurrentView();
            int w = view.pixelWidth, h = view.pixelHeight;
            if (w > 0 && h > 0 && (w != mHost.Width() || h != mHost.Height()))
                mHost.Resize(w, h);
            Size(view.width, view.height);
        }
        mHost.Pump();
        // Touches reach the game while the page is hidden.
        if (mHost.IsVisible())
            mCPUFlags |= kTouchable;
        else
            mCPUFlags &= (uint16_t)~kTouchable;
    }
    void Draw() override
    {
        if (gGraphicsPtr)
        {
            PageView view = CurrentView();
            mOverlay.Draw(ZarnRect(0, 0, view.width, view.height));
        }
    }
    void TouchStart(int x, int y) override { Mouse(x, y, 1); }
    void TouchMove(int x, int y) override { Mouse(x, y, 0); }
    void TouchEnd(int x, int y) override { Mouse(x, y, -1); }
    void KeyDown(int key) override
    {
        if (unsigned k = KeyvalOf(key); k && mHost.IsVisible())
            mHost.Key(k, true);
    }
    void KeyUp(int key) override
    {
        if (unsigned k = KeyvalOf(key); k && mHost.IsVisible())
            mHost.Key(k, false);
    }
    void Char(int c) override
    {
        if (c < 32 || c == 127 || !mHost.IsVisible())
            return;
        char utf8[8] = {0};
        g_unichar_to_utf8((gunichar)c, utf8);
        mHost.Text(utf8);
    }

private:
    // The page is shown where the application's own screens are: the page less its margins.
    static PageView CurrentView()
    {
        ZarnPoint margin = gGraphicsPtr->GetReservedMargins();
        return PageViewFor(gGraphicsPtr->GetResolutionWidth(), gGraphicsPtr->GetResolutionHeight(),
                           gGraphicsPtr->GetPageWidth(), gGraphicsPtr->GetPageHeight(), margin.x,
                           margin.y);
    }

    void Mouse(int x, int y, int press)
    {
        if (!mHost.IsVisible() || !gGraphicsPtr)
            return;
        PageView view = CurrentView();
        if (view.width <= 0.0f || view.height <= 0.0f)
            return;
        int px = static_cast<int>(static_cast<float>(x) * static_cast<float>(mHost.Width()) / view.width);
        int py = static_cast<int>(static_cast<float>(y) * static_cast<float>(mHost.Height()) / view.height);
        mHost.MouseMove(px, py);
        if (press)
            mHost.MouseButton(px, py, 1, press > 0);
    }

    WebKitMenuHost& mHost;
    WebMenuOverlay mOverlay;
};

// The shell's questions to the web menu.
class WebMenuShellLink : public ShellWebMenuLink
{
public:
    // On unless QJT_HIDDEN is set, and only when the menu page is installed: without its page
    // the game opens its own level list instead of an empty view.
    bool WebMenuOn() override { return ::WebMenuOn() && MenuPageInstalled(); }
    void StartWebMenu() override { StartWebMenuInProgram(); }
    void WebMenuLeftLevel() override { ::WebMenuLeftLevel(); }
};
WebMenuShellLink gShellLink;
}  // namespace

bool MenuPageInstalled()
{
    std::string index = WebMenuFilesFolder() + "/index.html";
    return access(index.c_str(), R_OK) == 0;
}

void InstallWebMenuLinks()
{
    InstallShellWebMenuLink(&gShellLink);
}

void StartWebMenuInProgram()
{
    if (!WebMenuOn() || gWebMenuBridge)
        return;
    if (gAppPtr && WebKitMenuHost::Available())
    {
        WebKitMenuHost::Options options;
        if (gGraphicsPtr && gGraphicsPtr->GetResolutionWidth() > 0)
        {
            options.width = gGraphicsPtr->GetResolutionWidth();
            options.height = gGraphicsPtr->GetResolutionHeight();
        }
        // Made once for the rest of the process, like the view.
        auto* host = new WebKitMenuHost(options);
        InstallWebMenuHost(host);
        gAppPtr->AddCPU(new WebMenuView(*host));
    }
    StartWebMenu();
}
