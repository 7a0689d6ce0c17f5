// The shell's implementations of the game's GameShellLink and the level layer's
// LevelsShellLink, answering from the application object they were made for.
#pragma once

#include "game/game_links.h"
#include "levels/levels_links.h"

class MyApp;

class ShellGameLink : public GameShellLink
{
public:
    explicit ShellGameLink(MyApp& app) : mApp(app) {}

    int ControlKey(Control control) override;
    bool TouchControls() override;
    bool PadLook(ZarnPoint& direction) override;
    ZarnRect SafeArea() override;
    void KeepInSafeArea(CPU* cpu) override;
    void LoadLevelSongs(String const* songs) override;
    void FadeInMusicSlot(int slot, float seconds) override;
    void FadeOutAllMusic(float seconds) override;
    CPU* OpenInGameMenu(World& world, bool mapMode) override;
    void GetAchievement(char const* name) override;
    void WantAmbientVolume(AmbientSound sound, float volume) override;
    int ControlPadButton(Control control) override;
    String FilterText(String const& text) override;
    bool NoFlashes() override;
    bool UseJoypad() override;
    void SetUseJoypad(bool on) override;
    bool PadInUse() override;
    ZarnPoint TouchButtonCentre(int button) override;
    void CloseInGameMenu(CPU* menu) override;
    void OpenWonOverlay(World& world) override;
    // Winning: handed on to the online layer's link.
    void PublishingTestWon(World& world) override;
    void HighscoreWon(World& world) override;
    bool CommunityPlay(int& id) override;
    int BuiltInLevel() override;
    void AddBestTime(int level, int time) override;
    void SubmitHighScore(String const& board, String const& text, int score) override;
    void WinLevel(int level) override;
    void WinLevelNoDying(int level) override;
    void WinLevelGotEverything(int level) override;
    void WinLevelKillEverything(int level) override;
    void SaveGameData() override;

private:
    MyApp& mApp;
};

class ShellLevelsLink : public LevelsShellLink
{
public:
    explicit ShellLevelsLink(MyApp& app) : mApp(app) {}

    int GameType() override;
    void SetGameType(int gameType) override;
    bool WebMenuOn() override;
    bool CommunityPlay() override;

private:
    MyApp& mApp;
};
