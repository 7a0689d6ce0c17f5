/*
 * Keeps the one link in use for each subsystem. Each pointer starts on a null link owned by this
 * file, and the accessors simply dereference it. The install functions turn nullptr back into that
 * null link, so a caller of an accessor needs no null check. The few base-class methods that do
 * more than an empty default are defined at the end.
 */
#include "game/game_links.h"

#include "app/zarn_object.h"
#include "engine/zarn_appclock.h"

namespace
{

GameReplayLink gNullReplay;
GameLevelsLink gNullLevels;
GameShellInputLink gNullShellInput;
GameShellMusicLink gNullShellMusic;
GameShellMenusLink gNullShellMenus;
GameShellScoresLink gNullShellScores;
GameEffectsLink gNullEffects;
GameWebMenuLink gNullWebMenu;
GamePhysicsCheckLink gNullPhysicsCheck;

GameReplayLink* gReplayLink = &gNullReplay;
GameLevelsLink* gLevelsLink = &gNullLevels;
GameShellInputLink* gShellInputLink = &gNullShellInput;
GameShellMusicLink* gShellMusicLink = &gNullShellMusic;
GameShellMenusLink* gShellMenusLink = &gNullShellMenus;
GameShellScoresLink* gShellScoresLink = &gNullShellScores;
GameEffectsLink* gEffectsLink = &gNullEffects;
GameWebMenuLink* gWebMenuLink = &gNullWebMenu;
GamePhysicsCheckLink* gPhysicsCheckLink = &gNullPhysicsCheck;

}  // namespace

GameReplayLink& GameReplay()
{
    return *gReplayLink;
}

GameLevelsLink& GameLevels()
{
    return *gLevelsLink;
}

GameShellInputLink& GameShellInput()
{
    return *gShellInputLink;
}

GameShellMusicLink& GameShellMusic()
{
    return *gShellMusicLink;
}

GameShellMenusLink& GameShellMenus()
{
    return *gShellMenusLink;
}

GameShellScoresLink& GameShellScores()
{
    return *gShellScoresLink;
}

GameEffectsLink& GameEffects()
{
    return *gEffectsLink;
}

GameWebMenuLink& GameWebMenu()
{
    return *gWebMenuLink;
}

GamePhysicsCheckLink& GamePhysicsCheck()
{
    return *gPhysicsCheckLink;
}

// Only the pointer is stored: the link must outlive its installation, and the one it replaces is
// not deleted. A reference taken earlier from GameReplay() still names the old link. The other
// install functions work the same way.
void InstallGameReplayLink(GameReplayLink* link)
{
    gReplayLink = link ? link : &gNullReplay;
}

void InstallGameLevelsLink(GameLevelsLink* link)
{
    gLevelsLink = link ? link : &gNullLevels;
}

void InstallGameShellInputLink(GameShellInputLink* link)
{
    gShellInputLink = link ? link : &gNullShellInput;
}

void InstallGameShellMusicLink(GameShellMusicLink* link)
{
    gShellMusicLink = link ? link : &gNullShellMusic;
}

void InstallGameShellMenusLink(GameShellMenusLink* link)
{
    gShellMenusLink = link ? link : &gNullShellMenus;
}

void InstallGameShellScoresLink(GameShellScoresLink* link)
{
    gShellScoresLink = link ? link : &gNullShellScores;
}

void InstallGameEffectsLink(GameEffectsLink* link)
{
    gEffectsLink = link ? link : &gNullEffects;
}

void InstallGameWebMenuLink(GameWebMenuLink* link)
{
    gWebMenuLink = link ? link : &gNullWebMenu;
}

void InstallGamePhysicsCheckLink(GamePhysicsCheckLink* link)
{
    gPhysicsCheckLink = link ? link : &gNullPhysicsCheck;
}

void GameEffectsLink::AddEffect(ObjectManager& list, Object* effect)
{
    // The caller has given the effect away, so it would leak if it were not deleted here; the list
    // is left untouched. The delete needs the full Object type, not just the forward declaration.
    delete effect;
}

TickInput GameShellInputLink::SampleTickInput()
{
    TickInput input;
    input.appUpdates = AppUpdateCount();
    return input;
}

ZarnPoint GameShellInputLink::TouchButtonCentre(int button)
{
    // The centres of the rectangles the world gives its buttons first.
    static constexpr float kCentres[5][2] = {
        {97.5f, 285.0f}, {445.0f, 285.5f}, {375.0f, 285.5f}, {305.0f, 285.5f}, {445.0f, 215.5f}};
    // Keeps an index outside the table from being read: button 1 gives (445, 285.5), button 5 a
    // default point.
    if (button < 0 || button > 4) return ZarnPoint();
    return ZarnPoint(kCentres[button][0], kCentres[button][1]);
}
