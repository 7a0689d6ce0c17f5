// The physics test harness's links (see physicscheck_links.h).
#include "physicscheck/physicscheck_links.h"

#include <cstdlib>

#include "game/game_links.h"
#include "physicscheck/glitch_test.h"
#include "shell/zarn_shell_links.h"

namespace
{

// Two stateless adapters pass the shell's and the game's calls on to the harness, and the install
// function hands out their addresses.
class GlitchShellLink : public ShellPhysicsCheckLink
{
public:
    void StartGlitchTest() override { ::StartGlitchTest(); }
    bool RunsHeadless() override
    {
        char const* name = std::getenv("QJT_GLITCHTEST");
        // A variable that is set but empty counts as not set.
        return name && name[0];
    }
};

class GlitchGameLink : public GamePhysicsCheckLink
{
public:
    uint32_t GlitchActions() override { return gGlitchActions; }
};

// Static storage keeps the addresses handed out below valid.
GlitchShellLink gShellLink;
GlitchGameLink gGameLink;

}  // namespace

void InstallPhysicsCheckLinks()
{
    InstallShellPhysicsCheckLink(&gShellLink);
    InstallGamePhysicsCheckLink(&gGameLink);
}
