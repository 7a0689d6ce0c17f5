// The shell's implementations of the game's shell links (input and keys, music, menus, scores
// and achievements), of the game's effects link (the sounds and sprite effects of play) and of
// the level layer's LevelsShellLink, answering from the application object they were made for.
// One object serves the game's five links; MyApp installs it as each of them.
#pragma once

#include "game/game_links.h"
#include "levels/levels_links.h"

class MyApp;

class ShellGameLink : public GameShellInputLink,
                      public GameShellMusicLink,
                      public GameShellMenusLink,
                      public GameShellScoresLink,
                      public GameEffectsLink
{
public:
    explicit ShellGameLink(MyApp& app) : mApp(app) {}

    // Input and keys.
    // The keys through the bindings ("Controls.*"), the touch setting, the pad's look stick
    // and whether the pad log is on, as the input service holds them in this update.
    TickInput SampleTickInput() override;
    void PadLogLine(String const& line) override;
    int ControlKey(Control control) override;
    int ControlPadButton(Control control) override;
    int UpDownKey(bool down) override;
    String ShortKeyName(int key) override;
    bool TouchControls() override;
    bool UseJoypad() override;
    void SetUseJoypad(bool on) override;
    bool PadInUse() override;
    ZarnPoint TouchButtonCentre(int button) override;
    // Music.
    void LoadLevelSongs(String const* songs) override;
    void FadeInMusicSlot(int slot, float seconds) override;
    void FadeOutAllMusic(float seconds) override;
    // Menus and the play screen.
    CPU* OpenInGameMenu(World& world, bool mapMode) override;
    void CloseInGameMenu(CPU* menu) override;
    void OpenWonOverlay(World& world) override;
    ZarnRect SafeArea() override;
    void KeepInSafeArea(CPU* cpu) override;
    bool NoFlashes() override;
    String FilterText(String const& text) override;
    // The sounds of play, through the loaded sound list (silent while none is loaded).
    void PlaySound(Sound Bundle_Sounds::*sound, float pitch, float volume) override;
    void StopSound(Sound Bundle_Sounds::*sound) override;
    void WantAmbientVolume(AmbientSound sound, float volume) override;
    // The sprite effects of play: made, and kept in the list each names, which updates and
    // draws them with the world.
    bool MakesEffects() override { return true; }
    void AddEffect(ObjectManager& list, Object* effect) override;
    // Scores and achievements; winning is handed on to the online layer's link.
    void GetAchievement(char const* name) override;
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
