// Test helpers for the screens of a running level: a MyApp (ShellAppTest) that updates like the
// program does (a quiet platform, the drawing calls forwarded to the recording core, the input
// service with scripted keys held down), a 569 x 320 page, and a level made from text: a Game
// whose World is built from rows of characters instead of a level file.
//
//   '.' empty, '#' wall (1), '~' goo (2), 'R' the robot on an empty cell
//
// The world's map memory marks every cell seen unless a test clears it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/zarn_app_links.h"
#include "shell_fixture.h"

class Game;
class World;
class Robot;

class ShellLevelTest : public ShellAppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A Game with a world made from the rows (physics version 2 by default), added to the
    // application.
    Game* MakeLevel(std::vector<std::string> const& rows, int physicsVersion = 2);
    // Application updates.
    void Step(int n = 1);
    // Holds a key down from the next update on, or lets it go.
    void Key(int code, bool down);
    // Presses a key: the screens see it pressed in the second of two updates; a third update
    // lets it go.
    void Tap(int code);
    // Touches in page coordinates.
    void Press(int x, int y);
    void Move(int x, int y);
    void Release(int x, int y);

    World* world = nullptr;
    Robot* robot = nullptr;
    std::vector<std::string> console;

private:
    AppPlatformLink* platformLink = nullptr;
    AppGraphicsLink* graphicsLink = nullptr;
};

// Keys the scripted keyboard holds down.
std::set<int>& HeldShellKeys();
