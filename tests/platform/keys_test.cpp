// Key codes and key names. The names SDL gives come from the keyboard layout of the X server, so
// those tests run only in the xvfb-run test (a US layout); the fixed labels need no display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os_keys.h"
#include "platform/platform_test_display.h"

namespace
{

TEST(KeysTest, ShortLabelsOfEveryEntry)
{
    struct Case
    {
        int code;
        char const* label;
    };
    Case const cases[] = {
        {40, "Ret"},    {41, "Esc"},    {42, "BSpc"},   {44, "Spc"},    {55, "NP."},
        {57, "Caps"},   {71, "SLock"},  {73, "Ins"},    {74, "Home"},   {75, "PgUp"},
        {76, "Del"},    {77, "End"},    {78, "PgDn"},   {79, "Right"},  {80, "Left"},
        {81, "Down"},   {82, "Up"},     {83, "NLock"},  {84, "NP/"},    {85, "NP*"},
        {86, "NP-"},    {87, "NP+"},    {88, "NPRet"},  {89, "NP1"},    {90, "NP2"},
        {91, "NP3"},    {92, "NP4"},    {93, "NP5"},    {94, "NP6"},    {95, "NP7"},
        {96, "NP8"},    {97, "NP9"},    {98, "NP0"},    {103, "NP="},   {224, "LCtrl"},
        {225, "LShft"}, {226, "LAlt"},  {227, "LWin"},  {228, "RCtrl"}, {229, "RShft"},
        {230, "RAlt"},  {231, "RWin"},  {257, "Apps"},  {512, "LBtn"},  {513, "RBtn"},
        {514, "MBtn"},  {515, "XBtn1"}, {516, "XBtn2"},
    };
    for (Case const& test : cases)
    {
        EXPECT_STREQ(Input_Core::GetShortKeyName(test.code), test.label) << test.code;
        EXPECT_LE(std::strlen(test.label), 5u);
    }
}

TEST(KeysTest, MouseCodesHaveTheirOwnNames)
{
    EXPECT_STREQ(Input_Core::GetKeyName(512), "Left Mouse");
    EXPECT_STREQ(Input_Core::GetKeyName(513), "Right Mouse");
    EXPECT_STREQ(Input_Core::GetKeyName(514), "Middle Mouse");
    EXPECT_STREQ(Input_Core::GetKeyName(515), "Mouse Extra 1");
    EXPECT_STREQ(Input_Core::GetKeyName(516), "Mouse Extra 2");
    EXPECT_STREQ(Input_Core::GetShortKeyName(515), "XBtn1");
}

TEST(KeysTest, CodesOutsideTheSpaceHaveNoName)
{
    EXPECT_STREQ(Input_Core::GetKeyName(-1), "");
    EXPECT_STREQ(Input_Core::GetKeyName(517), "");
    EXPECT_STREQ(Input_Core::GetKeyName(100000), "");
    EXPECT_STREQ(Input_Core::GetShortKeyName(-5), "");
}

// Before SDL's video starts (a run without a window) SDL's keymap is empty and it names every
// key ""; the names asked of the platform then are the same, whether SDL is loaded yet or not.
TEST(KeysTest, NamesBeforeTheVideoStartsAreSDLs)
{
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        EXPECT_STREQ(Input_Core::GetKeyName(code),
                     SDL_GetKeyName(SDL_GetKeyFromScancode(SDL_Scancode(code))))
            << code;
    EXPECT_STREQ(Input_Core::GetShortKeyName(27), "");
    EXPECT_STREQ(Input_Core::GetShortKeyName(44), "Spc");
}

class KeysDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        if (HaveTestDisplay()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_F(KeysDisplayTest, NamesFollowTheLayout)
{
    EXPECT_STREQ(Input_Core::GetKeyName(4), "A");
    EXPECT_STREQ(Input_Core::GetShortKeyName(4), "A");
    EXPECT_STREQ(Input_Core::GetKeyName(40), "Return");
    EXPECT_STREQ(Input_Core::GetShortKeyName(40), "Ret");
    EXPECT_STREQ(Input_Core::GetKeyName(44), "Space");
    // Tab and the keypad period have no short label: the long name stands in.
    EXPECT_STREQ(Input_Core::GetShortKeyName(43), "Tab");
    std::string keypadPeriod = Input_Core::GetKeyName(99);
    EXPECT_FALSE(keypadPeriod.empty());
    EXPECT_EQ(std::string(Input_Core::GetShortKeyName(99)), keypadPeriod);
    EXPECT_STRNE(Input_Core::GetShortKeyName(99), "NP.");
}

TEST_F(KeysDisplayTest, PollCopiesTheStateAndClearsTheMouseEntries)
{
    char state[Input_Core::kKeyStateSize];
    std::memset(state, 0x5A, sizeof(state));
    Input_Core::PollKeyboard(state);
    int count = 0;
    Uint8 const* keys = SDL_GetKeyboardState(&count);
    ASSERT_NE(keys, nullptr);
    ASSERT_LE(count, Input_Core::kKeyStateSize);
    for (int i = 0; i < count; ++i) EXPECT_EQ(state[i], char(keys[i])) << i;
    for (int i = count; i < Input_Core::kKeyStateSize; ++i) EXPECT_EQ(state[i], 0) << i;
    for (int code = 512; code <= 516; ++code) EXPECT_EQ(state[code], 0);
}

}  // namespace
