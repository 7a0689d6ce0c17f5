#include "game/game_links.h"

namespace
{

GameReplayLink gNullReplay;
GameLevelsLink gNullLevels;
GameShellLink gNullShell;
GameWebMenuLink gNullWebMenu;
GamePhysicsCheckLink gNullPhysicsCheck;

GameReplayLink* gReplayLink = &gNullReplay;
GameLevelsLink* gLevelsLink = &gNullLevels;
GameShellLink* gShellLink = &gNullShell;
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

GameShellLink& GameShell()
{
    return *gShellLink;
}

GameWebMenuLink& GameWebMenu()
{
    return *gWebMenuLink;
}

GamePhysicsCheckLink& GamePhysicsCheck()
{
    return *gPhysicsCheckLink;
}

void InstallGameReplayLink(GameReplayLink* link)
{
    gReplayLink = link ? link : &gNullReplay;
}

void InstallGameLevelsLink(GameLevelsLink* link)
{
    gLevelsLink = link ? link : &gNullLevels;
}

void InstallGameShellLink(GameShellLink* link)
{
    gShellLink = link ? link : &gNullShell;
}

void InstallGameWebMenuLink(GameWebMenuLink* link)
{
    gWebMenuLink = link ? link : &gNullWebMenu;
}

void InstallGamePhysicsCheckLink(GamePhysicsCheckLink* link)
{
    gPhysicsCheckLink = link ? link : &gNullPhysicsCheck;
}

ZarnPoint GameShellLink::TouchButtonCentre(int button)
{
    // The centres of the rectangles the world gives its buttons first.
    static constexpr float kCentres[5][2] = {
        {97.5f, 285.0f}, {445.0f, 285.5f}, {375.0f, 285.5f}, {305.0f, 285.5f}, {445.0f, 215.5f}};
    if (button < 0 || button > 4) return ZarnPoint();
    return ZarnPoint(kCentres[button][0], kCentres[button][1]);
}
