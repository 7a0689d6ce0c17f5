// MyApp without a display: the tool modes that only simulate (verifying a recording, playing a
// solution, the physics scenarios) run on the shared headless links.
#include "app/zarn_headless.h"
#include "game/game_links.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_shell_links.h"

bool MyApp::WantsHeadless()
{
    return ShellReplay().RunsHeadless() || ShellPhysicsCheck().RunsHeadless();
}

void MyApp::MakeHeadless(GraphicsCoreLink* core)
{
    if (!core)
    {
        mHeadlessCore = std::make_unique<HeadlessWindowCore>();
        core = mHeadlessCore.get();
    }
    InstallHeadlessGraphics(this, core);
    mHeadlessLinks = std::make_unique<HeadlessLinks>(0, 0);
    // The drawing link is the Graphics' own (the game's page fit works on it); no audio link, so
    // no device is opened and every voice stays silent.
    mHeadlessLinks->Install(*this, nullptr, &Graphics(), nullptr, true);
    // Nobody hears the run: the simulation's sounds go to the null effects link.
    InstallGameEffectsLink(nullptr);
}
