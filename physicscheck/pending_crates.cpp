// Needed by CratesTest and CancelsTest; the harness driver brings the real bodies.
#include "physicscheck/pending_crates.h"
#include <cstdarg>
#include <cstdio>
#include "game/game_links.h"
// Each check prints one line, and a failed one raises a file-local count that GlitchFailures reads
// back. The level loader hooks a new game, with its world already loaded, into the application.
uint32_t gGlitchActions = 0;
static int gGlitchFailures = 0;
int GlitchFailures() { return gGlitchFailures; }
void Check(bool ok, const char* fmt, ...)
{
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    printf("GLITCHTEST   %s %s\n", ok ? "ok  " : "FAIL", text);
    // Flushing each line keeps it in the log even if the process later ends without normal stdio
    // cleanup.
    fflush(stdout);
    if (!ok) gGlitchFailures++;
}


#include "game/world.h"
#include "levels/game_session.h"
#include "shell/zarn_myapp.h"

void LoadBuiltInLevel(const char* name)
{
    Game* game = new Game;
    game->levelPath = Sprintf("data://%s.wumble", name);
    game->saveName = "glitchtest.sav";
    World* world = new World;
    game->AddCPU(world);
    world->LoadLevel(game->levelPath, true);
    gApp.AddCPU(game);
}
