// Needed by the test table in glitch_test.cpp; the bodies come with the crate and cancel
// scenarios (crates_*.cpp, cancels_*.cpp), which replace this file. Until then the two tests
// report that they are not there.
#include "physicscheck/glitch_test.h"

namespace
{

class AbsentTest : public GlitchTest
{
public:
    explicit AbsentTest(char const* name) : GlitchTest(name, "SHORTBOSSY", true) {}

protected:
    void Step() override
    {
        Check(false, "the %s scenarios are built", Name());
        Verdict();
    }
};

}  // namespace

CPU* NewCratesTest()
{
    return new AbsentTest("crates");
}

CPU* NewCancelsTest()
{
    return new AbsentTest("cancels");
}
