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
