// The scripted pad of the tests that play the real program: attached as a game controller when
// QJT_PADSCRIPT names a file, driven by the lines appended to that file.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/os_gamepad.h"
#include "platform/os_padscript.h"
#include "platform/platform_test_home.h"

namespace
{

class PadScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script = testhome::Enter() + "/pad.txt";
        std::ofstream(script).close();
        setenv("QJT_PADSCRIPT", script.c_str(), 1);
        Input_Core::Startup();
    }
    void TearDown() override
    {
        Input_Core::Shutdown();
        unsetenv("QJT_PADSCRIPT");
    }

    void Append(std::string const& text) { std::ofstream(script, std::ios::app) << text; }

    // Pad 0's button and left stick x after the script's new lines were applied.
    void Read(char& button, float& x)
    {
        PadScript::Pump();
        SDL_JoystickUpdate();
        Array<float> axes;
        Array<short> hats;
        Array<char> buttons;
        ASSERT_TRUE(Input_Core::PollJoystick(0, axes, hats, buttons));
        button = buttons[0];
        x = axes[0];
    }

    std::string script;
};

TEST_F(PadScriptTest, AttachesAGameControllerNamedScriptedPad)
{
    ASSERT_EQ(Input_Core::GetJoystickCount(), 1);
    char name[2048] = {};
    Input_Core::GetJoystickName(0, name);
    EXPECT_STREQ(name, "Scripted Pad");
}

TEST_F(PadScriptTest, AppliesCompleteLinesAsTheyAreAppended)
{
    char button = 0;
    float x = 0.0f;
    Append("button 0 1\naxis 0 32767\nbutton 0");  // the last line is not finished yet
    Read(button, x);
    EXPECT_EQ(button, 1);
    EXPECT_FLOAT_EQ(x, 1.0f);
    Append(" 0\n");
    Read(button, x);
    EXPECT_EQ(button, 0);
    EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(PadScriptTest, RefusesWhatIsNoCommand)
{
    struct Case
    {
        char const* line;
        bool applied;
    };
    Case const cases[] = {
        {"button 0 1", true},
        {"button 20 0", true},
        {"axis 1 -32768", true},
        {"button 0 2", false},
        {"button 21 1", false},
        {"button -1 1", false},
        {"axis 6 0", false},
        {"axis 0 32768", false},
        {"press a", false},
        {"button 0 1 extra", false},
        {"", false},
    };
    for (Case const& c : cases) EXPECT_EQ(PadScript::Apply(c.line), c.applied) << c.line;
}

TEST(PadScriptOff, WithoutTheVariableNoPadIsAttached)
{
    testhome::Enter();
    unsetenv("QJT_PADSCRIPT");
    Input_Core::Startup();
    EXPECT_EQ(Input_Core::GetJoystickCount(), 0);
    EXPECT_FALSE(PadScript::Apply("button 0 1"));
    Input_Core::Shutdown();
}

}  // namespace
