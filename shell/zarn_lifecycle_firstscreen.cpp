// The shell's own first screen: the levels the program can start, for when neither the web
// menu nor the replay viewer takes the player (the hidden mode, a build without them, or after
// a level was left there).
#include <algorithm>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "engine/zarn_files.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/zarn_gamedata.h"
#include "shell/zarn_lifecycle.h"
#include "shell/zarn_myapp.h"

FirstScreen* gFirstScreen = nullptr;

namespace
{

constexpr float kListTop = 110.0f;
constexpr float kRowHeight = 24.0f;
constexpr int kRowsShown = 7;

bool IsLevelName(String const& file)
{
    int n = file.Len();
    auto endsWith = [&](char const* suffix) {
        int k = static_cast<int>(std::char_traits<char>::length(suffix));
        return n > k && file.GetSegment(n - k, k).CompareI(suffix) == 0;
    };
    return endsWith(".wumble") || endsWith(".zibble");
}

// The place of a level file in the list: the built-in levels in the order the player meets them
// (NOVICELEVEL first), then every other level.
int BuiltInPlace(String const& file)
{
    String name = file.GetSegmentBefore('.');
    for (int i = 0; i < kBuiltInLevels; i++)
        if (name.CompareI(kBuiltInLevelOrder[i].name) == 0) return i;
    return kBuiltInLevels;
}

}  // namespace

FirstScreen::FirstScreen()
{
    gFirstScreen = this;
    Size();
    Refresh();
}

FirstScreen::~FirstScreen()
{
    if (gFirstScreen == this) gFirstScreen = nullptr;
}

void FirstScreen::Refresh()
{
    mPaths.clear();
    mNames.clear();
    char const* const folders[] = {"data://", kPlayerLevelsFolder};
    for (char const* folder : folders)
    {
        Array<String> files;
        EnumDirectoryFiles(String(folder), files);
        std::vector<String> found;
        for (int i = 0; i < files.Size(); i++)
            // The data folder's new-level template is what new levels are made from, not a level.
            if (IsLevelName(files[i]) && files[i].CompareI("new_level.wumble") != 0)
                found.push_back(files[i]);
        std::sort(found.begin(), found.end(), [](String const& a, String const& b) {
            int pa = BuiltInPlace(a), pb = BuiltInPlace(b);
            return pa != pb ? pa < pb : a.CompareI(b.c()) < 0;
        });
        for (String const& file : found)
        {
            mPaths.push_back(String(folder) + file);
            String name = file.GetSegmentBefore('.');
            name.Uppercase();
            mNames.push_back(name);
        }
    }
    mSelected = std::min(mSelected, std::max(0, static_cast<int>(mPaths.size()) - 1));
}

void FirstScreen::Play(int i)
{
    MyApp* app = TheApp();
    if (!app || i < 0 || i >= static_cast<int>(mPaths.size())) return;
    String path = mPaths[static_cast<size_t>(i)];
    Kill();
    gFirstScreen = nullptr;
    gTempSaveName = String("");
    Game* game = app->GoNewGame(path);
    app->AddCPU(game);
}

void FirstScreen::Initialize()
{
    FocusKeyboard(true);
    FocusBackButton(true);
    FocusSpins(true);
}

void FirstScreen::Update()
{
    mUpdates++;
    MyApp* app = TheApp();
    if (!app || !gInputPtr) return;
    // The key that opened the list (Return or Escape on the won picture) is still pressed in
    // the update the list arrives: it belongs to the screen before, so keys count from the
    // list's second update.
    if (mUpdates < 2) return;
    Input& in = *gInputPtr;
    if (in.KeyPressed(app->mKeyUp)) Act(kActionUp, false);
    if (in.KeyPressed(app->mKeyDown)) Act(kActionDown, false);
    if (in.KeyPressed(40) || in.KeyPressed(44) || in.KeyPressed(app->mKeyJump))
    {
        Act(kActionPlay, false);
        return;
    }
    if (in.KeyPressed(41)) Act(kActionQuit, false);
}

void FirstScreen::KeyDown(int key)
{
    // The platform sends Return as 13 and the arrow keys as their scan codes.
    if (key == 82) Act(kActionUp, true);
    if (key == 81) Act(kActionDown, true);
    if (key == 13 || key == 40 || key == 88) Act(kActionPlay, true);
}

void FirstScreen::Char(int c)
{
    if (c == ' ') Act(kActionPlay, true);
}

void FirstScreen::Back()
{
    Act(kActionQuit, true);
}

void FirstScreen::Spin(int n)
{
    // A turn away from the player (a positive step) goes up the list.
    if (n > 0) Act(kActionUp, true);
    if (n < 0) Act(kActionDown, true);
}

void FirstScreen::Act(int action, bool fromEvent)
{
    if (IsKilled() || action < 0 || action >= kActionCount) return;
    if (!fromEvent && mUpdates - mEventAt[action] <= 2) return;
    if (fromEvent) mEventAt[action] = mUpdates;
    int count = static_cast<int>(mPaths.size());
    int old = mSelected;
    switch (action)
    {
    case kActionUp: mSelected = std::max(0, mSelected - 1); break;
    case kActionDown: mSelected = std::max(0, std::min(count - 1, mSelected + 1)); break;
    case kActionPlay:
        if (count == 0) return;
        if (gSounds) gSounds->mSndSelect.PlayPitched(1.5f, 1.0f);
        Play(mSelected);
        return;
    case kActionQuit:
        if (MyApp* app = TheApp()) app->Quit();
        return;
    default: break;
    }
    if (old != mSelected && gSounds) gSounds->mSndClick.Play(1.0f);
}

void FirstScreen::TouchStart(int, int ty)
{
    int first = std::max(0, mSelected - kRowsShown / 2);
    int row =
        static_cast<int>((static_cast<float>(ty) - kListTop + kRowHeight / 2.0f) / kRowHeight);
    if (static_cast<float>(ty) < kListTop - kRowHeight / 2.0f || row >= kRowsShown) return;
    int i = first + row;
    if (i < static_cast<int>(mPaths.size())) Play(i);
}

void FirstScreen::Draw()
{
    if (!gGraphicsPtr || !gBundle_Play) return;
    Graphics& g = *gGraphicsPtr;
    g.SetColor(0.0f, 0.0f, 0.25f, 1.0f);
    g.FillRect(0.0f, 0.0f, static_cast<float>(g.GetPageWidth()),
               static_cast<float>(g.GetPageHeight()));
    float cx = w / 2.0f;
    g.SetColor(0.18f, 0.73f, 0.8f, 1.0f);
    DrawFontText(gBundle_Play->mFontBigBack, String("BRINDLEMARK"), cx, 50.0f, 0);
    g.SetColor(1.0f, 0.85f, 0.0f, 1.0f);
    DrawFontText(gBundle_Play->mFontBig, String("BRINDLEMARK"), cx, 50.0f, 0);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (mPaths.empty())
    {
        DrawMenuText(String("NO LEVELS FOUND"), cx, 150.0f);
    }
    else
    {
        int first = std::max(0, mSelected - kRowsShown / 2);
        for (int row = 0; row < kRowsShown; row++)
        {
            int i = first + row;
            if (i >= static_cast<int>(mPaths.size())) break;
            float y = kListTop + kRowHeight * row;
            if (i == mSelected)
            {
                g.SetColor(0.18f, 0.73f, 0.8f, 0.35f);
                g.FillRect(cx - 150.0f, y - kRowHeight / 2.0f - 2.0f, 300.0f, kRowHeight);
                g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            }
            DrawMenuText(mNames[static_cast<size_t>(i)], cx, y);
        }
    }
    DrawMenuText(String(mPaths.empty() ? "ESCAPE TO QUIT" : "RETURN TO PLAY - ESCAPE TO QUIT"), cx,
                 300.0f);
}
