// The physics test harness's links (see physicscheck_links.h).
#include "physicscheck/physicscheck_links.h"

#include "game/game_links.h"
#include "physicscheck/glitch_test.h"
#include "shell/zarn_shell_links.h"

namespace
{

class GlitchShellLink : public ShellPhysicsCheckLink
{
public:
    void StartGlitchTest() override { ::StartGlitchTest(); }
};

class GlitchGameLink : public GamePhysicsCheckLink
{
public:
    uint32_t GlitchActions() override { return gGlitchActions; }
};

GlitchShellLink gShellLink;
GlitchGameLink gGameLink;

}  // namespace

void InstallPhysicsCheckLinks()
{
    InstallShellPhysicsCheckLink(&gShellLink);
    InstallGamePhysicsCheckLink(&gGameLink);
}
