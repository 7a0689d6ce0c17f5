// The shell's side of the game's links (input, music, menus, scores, effects) and of the level
// layer's link (LevelsShellLink): the keys, settings, screen area, music, sounds, menus, wins
// and game data the world and the game session ask for. MyApp makes both objects and installs
// them when it is built.
#include "shell/internal/zarn_shell_gamelink.h"

#include "app/zarn_input.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_string_std.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_sounds.h"
#include "levels/zibble_words.h"
#include "platform/os_gamepad.h"
#include "shell/internal/zarn_menu_services.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_pagefit.h"
#include "shell/zarn_pausemenu.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_wonoverlay.h"

// Builds one value holding the controls for a tick, so the world reads its input from the sample
// and not from the input service. Without an input service both lambdas give false: no key action
// is set, while the touch, pad and update-count fields are still filled.
TickInput ShellGameLink::SampleTickInput()
{
    Input* input = gInputPtr;
    // ControlKey gives -1 for a control it does not know, and the range test stops that, like any
    // key from 512 up, before it reaches KeyState. The pressed lambda keeps the same bounds.
    auto held = [&](Control control) {
        int key = ControlKey(control);
        return input && key >= 0 && key < 512 && input->KeyState(key);
    };
    auto pressed = [&](Control control) {
        int key = ControlKey(control);
        return input && key >= 0 && key < 512 && input->KeyPressed(key);
    };
    TickInput sample;
    if (held(kLeft)) sample.keyActions |= World::kActionLeft;
    if (held(kRight)) sample.keyActions |= World::kActionRight;
    // Jump is the one action bit taken from a press; moving, shooting and the rockets count while
    // held. Holding the jump key therefore does not set the bit again by itself, and jumpHeld
    // below carries the hold separately.
    if (pressed(kJump)) sample.keyActions |= World::kActionJump;
    if (held(kShoot)) sample.keyActions |= World::kActionShoot;
    if (held(kRocket)) sample.keyActions |= World::kActionRocket;
    if (held(kRocketUp)) sample.keyActions |= World::kActionRocketUp;
    sample.jumpHeld = held(kJump);
    sample.appUpdates = AppUpdateCount();
    sample.zoomIn = pressed(kZoomIn);
    sample.zoomOut = pressed(kZoomOut);
    sample.menu = pressed(kMenu);
    sample.map = pressed(kMap);
    sample.touchControls = TouchControls();
    sample.padInUse = PadInUse();
    sample.padLooking = MenuPadLook(sample.padLook);
    sample.padLog = PadLogEnabled();
    return sample;
}

void ShellGameLink::PadLogLine(String const& line)
{
    // The line goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    PadLog("%s", line.c());
}

String ShellGameLink::ShortKeyName(int key)
{
    return gInputPtr ? gInputPtr->GetShortKeyName(key) : String();
}

// Bindings are read from the application at each call, so a key the player changes counts from the
// next sample.
int ShellGameLink::ControlKey(Control control)
{
    switch (control)
    {
    case kZoomIn: return mApp.mKeyZoomIn;
    case kZoomOut: return mApp.mKeyZoomOut;
    case kLeft: return mApp.mKeyLeft;
    case kRight: return mApp.mKeyRight;
    case kJump: return mApp.mKeyJump;
    case kShoot: return mApp.mKeyShoot;
    case kRocket: return mApp.mKeyRocket;
    case kRocketUp: return mApp.mKeyRocketUp;
    case kMenu: return mApp.mKeyMenu;
    case kMap: return mApp.mKeyMap;
    }
    return -1;
}

// Up and down are not Control values, hence their own call; the first screen moves its choice with
// the same two fields.
int ShellGameLink::UpDownKey(bool down)
{
    return down ? mApp.mKeyDown : mApp.mKeyUp;
}

// Left and right have no pad button here and give -1, so a caller must be ready for that value.
int ShellGameLink::ControlPadButton(Control control)
{
    switch (control)
    {
    case kZoomIn: return mApp.mPadZoomIn;
    case kZoomOut: return mApp.mPadZoomOut;
    case kJump: return mApp.mPadJump;
    case kShoot: return mApp.mPadShoot;
    case kRocket: return mApp.mPadRocket;
    case kRocketUp: return mApp.mPadRocketUp;
    case kMenu: return mApp.mPadMenu;
    case kMap: return mApp.mPadMap2;
    default: return -1;
    }
}

bool ShellGameLink::TouchControls()
{
    return mApp.mTouchControls;
}

ZarnRect ShellGameLink::SafeArea()
{
    // The leading :: is needed: a plain SafeArea() would find this member and call itself without
    // end. KeepInSafeArea below needs it for the same reason.
    return ::SafeArea();
}

void ShellGameLink::KeepInSafeArea(CPU* cpu)
{
    ::KeepInSafeArea(cpu);
}

// Four slots share three players: songs[0] sounds in slots 0 and 1, songs[1] in slot 2 and
// songs[2] in slot 3. The slots are set before the early return, so FadeInMusicSlot finds a stream
// even when nothing is loaded. A non-null songs must point to at least three strings; an unset or
// empty one leaves its player untouched.
void ShellGameLink::LoadLevelSongs(String const* songs)
{
    mApp.mLevelMusic[0] = &mApp.mSong1;
    mApp.mLevelMusic[1] = &mApp.mSong1;
    mApp.mLevelMusic[2] = &mApp.mSong2;
    mApp.mLevelMusic[3] = &mApp.mSong3;
    // Nobody hears a headless run: its songs are not composed.
    if (!songs || mApp.IsHeadless()) return;
    BeepBox* players[3] = {&mApp.mSong1, &mApp.mSong2, &mApp.mSong3};
    for (int i = 0; i < 3; i++)
        if (!songs[i].IsUnset() && songs[i].Len() > 0) players[i]->Load(songs[i]);
}

void ShellGameLink::FadeInMusicSlot(int slot, float seconds)
{
    // A slot outside 0 to 3 becomes a null stream, which is still passed on to FadeInMusic.
    SoundStream* stream = slot >= 0 && slot < 4 ? mApp.mLevelMusic[slot] : nullptr;
    mApp.FadeInMusic(stream, seconds);
}

void ShellGameLink::FadeOutAllMusic(float seconds)
{
    mApp.FadeAllMusicExcept(nullptr, seconds);
}

CPU* ShellGameLink::OpenInGameMenu(World& world, bool mapMode)
{
    InGameMenu* menu = new InGameMenu();
    // Mode and hook are set before AddCPU, so the application receives a menu that already has
    // both.
    menu->mMapMode = mapMode;
    menu->HookTo(&world.menuHook);
    mApp.AddCPU(menu);
    return menu;
}

void ShellGameLink::CloseInGameMenu(CPU* menu)
{
    // The cast turns a null pointer or a CPU of another type into null, and the call then does
    // nothing.
    if (InGameMenu* open = dynamic_cast<InGameMenu*>(menu)) open->Close(-0.1f, 0);
}

void ShellGameLink::OpenWonOverlay(World&)
{
    mApp.AddCPU(new WinGame());
}

void ShellGameLink::GetAchievement(char const* name)
{
    mApp.GetAchievement(String(name));
}

// The caller names the sound by its member in Bundle_Sounds, and it is looked up in gSounds only
// now; with no bundle loaded the call is silent.
void ShellGameLink::PlaySound(Sound Bundle_Sounds::*sound, float pitch, float volume)
{
    if (gSounds) (gSounds->*sound).PlayPitched(pitch, volume);
}

void ShellGameLink::AddEffect(ObjectManager& list, Object* effect)
{
    list.Add(effect);
}

void ShellGameLink::StopSound(Sound Bundle_Sounds::*sound)
{
    if (gSounds) (gSounds->*sound).Stop();
}

// Every value but kHiss lands on the throb ambience, so a further AmbientSound would need a branch
// of its own.
void ShellGameLink::WantAmbientVolume(AmbientSound sound, float volume)
{
    if (sound == kHiss)
        mApp.mHissAmbience.Want(volume);
    else
        mApp.mThrobAmbience.Want(volume);
}

String ShellGameLink::FilterText(String const& text)
{
    // An unset text is replaced by "" first, so the std::string is not built from whatever c()
    // gives for it.
    return FromStdString(ZibbleWords(std::string(text.IsUnset() ? "" : text.c())));
}

bool ShellGameLink::NoFlashes()
{
    return mApp.mNoFlashes;
}

bool ShellGameLink::UseJoypad()
{
    return mApp.mUseJoypad;
}

void ShellGameLink::SetUseJoypad(bool on)
{
    mApp.mUseJoypad = on;
}

bool ShellGameLink::PadInUse()
{
    return mApp.mPadInUse;
}

// Buttons 0 to 4 take their places from the player's own layout; any other number, such as 5, gets
// the base class's answer.
ZarnPoint ShellGameLink::TouchButtonCentre(int button)
{
    switch (button)
    {
    case 0: return mApp.mJoypadPosition;
    case 1: return mApp.mJumpPosition;
    case 2: return mApp.mShootPosition;
    case 3: return mApp.mRocketPosition;
    case 4: return mApp.mRocketUpPosition;
    default: return GameShellInputLink::TouchButtonCentre(button);
    }
}

// Winning goes to the online layer (publishing bookkeeping, then the won-run queue).
void ShellGameLink::PublishingTestWon(World& world)
{
    ShellOnline().PublishingTestWon(world);
}

void ShellGameLink::HighscoreWon(World& world)
{
    ShellOnline().HighscoreWon(world);
}

bool ShellGameLink::CommunityPlay(int& id)
{
    return ShellOnline().CommunityPlay(id);
}

// Reads the same field that ShellLevelsLink::SetGameType writes, so the slot the level layer sets
// is the one the world sees. The value is not range-checked here.
int ShellGameLink::BuiltInLevel()
{
    return mApp.mCurrentLevelSlot;
}

void ShellGameLink::AddBestTime(int level, int time)
{
    mApp.AddBestTime(level, time);
}

void ShellGameLink::SubmitHighScore(String const& board, String const& text, int score)
{
    mApp.SubmitHighScore(board, text, score);
}

// The four kinds of win are passed on one by one: this layer neither derives one from another nor
// adds a save, which is the separate SaveGameData call.
void ShellGameLink::WinLevel(int level)
{
    mApp.WinLevel(level);
}

void ShellGameLink::WinLevelNoDying(int level)
{
    mApp.WinLevelNoDying(level);
}

void ShellGameLink::WinLevelGotEverything(int level)
{
    mApp.WinLevelGotEverything(level);
}

void ShellGameLink::WinLevelKillEverything(int level)
{
    mApp.WinLevelKillEverything(level);
}

void ShellGameLink::SaveGameData()
{
    mApp.SaveGameData();
}

// ---------------------------------------------------------------------------------------------

int ShellLevelsLink::GameType()
{
    return mApp.mCurrentLevelSlot;
}

void ShellLevelsLink::SetGameType(int gameType)
{
    mApp.mCurrentLevelSlot = gameType;
}

bool ShellLevelsLink::WebMenuOn()
{
    return ShellWebMenu().WebMenuOn();
}

bool ShellLevelsLink::CommunityPlay()
{
    // The id is needed only to make the call; the level layer gets just the yes or no.
    int id = -1;
    return ShellOnline().CommunityPlay(id);
}
