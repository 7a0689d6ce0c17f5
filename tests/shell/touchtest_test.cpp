// The touch test's start-up switch (the scripted run itself is played by the real program under
// Xvfb: run_touch_test.sh).
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/zarn_myapp.h"
#include "shell/zarn_touchtest.h"
#include "shell_level_fixture.h"

namespace
{

class TouchTestTest : public ShellLevelTest
{
};

TEST_F(TouchTestTest, StartsWhenTheVariableIsSetEvenToAnEmptyString)
{
    int before = app->mBackgroundObjects.GetCount();
    unsetenv("VZD_TOUCHTEST");
    StartTouchTest();
    EXPECT_EQ(app->mBackgroundObjects.GetCount(), before);
    setenv("VZD_TOUCHTEST", "", 1);
    StartTouchTest();
    unsetenv("VZD_TOUCHTEST");
    EXPECT_EQ(app->mBackgroundObjects.GetCount(), before + 1);
}

}  // namespace
