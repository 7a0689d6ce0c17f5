// Winning, pausing and the back button. Win freezes the play and hands the result to the
// recorder, the online services, the save, the web menu or the won overlay and, for the built-in
// levels, the best lists, the leaderboard and the achievements, in that order. Pause holds or
// releases the world for the menus; the back button, the back key and the menu key all end in
// BackPressed.
#include <algorithm>
#include <cfloat>

#include "app/zarn_app.h"
#include "engine/zarn_string.h"
#include "game/game_links.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_sounds.h"

namespace
{

bool IsCountedMonster(int typeId)
{
    switch (typeId)
    {
    case kTypeRedGuy:
    case kTypeBlueGuy:
    case kTypeDrip:
    case kTypeBoss:
    case kTypeRedBoss:
    case kTypeDripBoss: return true;
    default: return false;
    }
}

bool ListHolds(ObjectManager& list, bool (*match)(int typeId))
{
    for (int i = 0; i < list.GetCount(); i++)
    {
        Player* object = static_cast<Player*>(list[i]);
        if (object && match(object->typeId)) return true;
    }
    return false;
}

bool IsPickup(int typeId)
{
    return typeId == kTypePickup;
}

}  // namespace

void World::Win()
{
    if (won) return;
    GameReplayLink& replay = GameReplay();
    replay.RecorderEvent(*this, "win");
    int real = rawTime + timePenalty - timeBonus;
    if (replay.ReplayViewing())
    {
        won = true;
        flash = 1.0f;
        shownTime = std::max(shownTime, real);
        timeCatchUp = 0;
        return;
    }
    if (gAppPtr) gAppPtr->ForceTouchEnd(true, ZarnPoint(FLT_MAX, FLT_MAX));
    touchButtons.Reset();
    GameShellMusic().FadeOutAllMusic(0.5f);
    GameShellScoresLink& shell = GameShellScores();

    won = true;
    flash = 1.0f;
    shownTime = std::max(shownTime, real);
    timeCatchUp = 0;

    shell.PublishingTestWon(*this);
    shell.HighscoreWon(*this);
    int communityLevel = -1;
    bool community = shell.CommunityPlay(communityLevel);
    if (community && communityLevel >= 0) GameLevels().SaveRunningGame(*this);

    if (GameWebMenu().Playing())
    {
        GameWebMenu().LevelWon(*this);
        return;
    }

    GameShellMenus().OpenWonOverlay(*this);
    mCPUFlags &= static_cast<uint16_t>(~(kTouchable | kHitChildrenOutside));
    FeaturesChanged();
    if (gAppPtr) gAppPtr->RefreshTouches();

    if (community) return;
    int level = shell.BuiltInLevel();
    shell.AddBestTime(level, shownTime);
    String board;
    board.ParseLong(level, 0x1402);
    shell.SubmitHighScore(board, String("MY*NAME"), shownTime);
    shell.WinLevel(level);
    if (!hasDied) shell.WinLevelNoDying(level);
    if (!ListHolds(objects, IsPickup)) shell.WinLevelGotEverything(level);
    bool monsterLeft = ListHolds(objects, IsCountedMonster);
    for (int i = 0; !monsterLeft && i < pausedObjects.GetCount(); i++)
        monsterLeft = IsCountedMonster(pausedObjects[i]->typeId);
    if (!monsterLeft) shell.WinLevelKillEverything(level);
    shell.SaveGameData();
}

void World::Pause(bool pause)
{
    GameShellInput().PadLogLine(String(pause ? "WORLD pause=1" : "WORLD pause=0"));
    paused = pause;
    if (pause)
    {
        mPauseCount += 1;
        return;
    }
    PositionButtons();
    mPauseCount = 0;
}

void World::Back()
{
    BackPressed();
}

void World::Notify(void* sender)
{
    // The back button (also when the play screen made none: the menu key's call then names the
    // missing button).
    if (sender == static_cast<void*>(backButton)) BackPressed();
}

void World::BackPressed()
{
    if (GameWebMenu().Playing() && !menuHook)
    {
        GameWebMenu().Pause();
        return;
    }
    if (!menuHook)
    {
        menuHook = GameShellMenus().OpenInGameMenu(*this, false);
        GameShellInput().PadLogLine(String("WORLD pause=1"));
        paused = true;
        mPauseCount += 1;
        return;
    }
    GameEffects().PlaySound(&Bundle_Sounds::mSndSelect, 1.25f, 1.0f);
    GameShellMenus().CloseInGameMenu(menuHook);
}
