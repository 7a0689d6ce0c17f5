// One test object that stands for the whole application shell: it is each of the game's four
// shell links (input, music, menus, scores), so a fake overrides whichever operations it needs
// and installs itself as all four for its scope.
#pragma once

#include "game/game_links.h"

namespace gametest
{

class ShellFake : public GameShellInputLink,
                  public GameShellMusicLink,
                  public GameShellMenusLink,
                  public GameShellScoresLink
{
};

// Installs the fake as the four shell links; nullptr puts the null links back.
inline void InstallShellFake(ShellFake* fake)
{
    InstallGameShellInputLink(fake);
    InstallGameShellMusicLink(fake);
    InstallGameShellMenusLink(fake);
    InstallGameShellScoresLink(fake);
}

}  // namespace gametest
