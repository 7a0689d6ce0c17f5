// The program's command line: joined arguments and the portable switch.
#include <gtest/gtest.h>

#include "shell/zarn_commandline.h"

namespace
{

// Pins how JoinCommandLine turns argv into one line and how WantsPortableMode finds the -portable
// switch in such a line.
TEST(CommandLine, ArgumentsAreJoinedBySpacesWithInnerSpacesMarked)
{
    char const* argv[] = {"/opt/game/brindlemark", "a b", "c"};
    String line = JoinCommandLine(3, argv);
    EXPECT_STREQ(line.c(), "/opt/game/brindlemark a{::SPACE::}b c");
}

TEST(CommandLine, EveryInnerSpaceIsMarkedAndEmptyArgumentsKeepTheirPlace)
{
    // The two leading spaces and the trailing one each become a marker. The empty third argument
    // leaves its two separators side by side, hence the double space before y.
    char const* argv[] = {"prog", "  x ", "", "y"};
    EXPECT_STREQ(JoinCommandLine(4, argv).c(), "prog {::SPACE::}{::SPACE::}x{::SPACE::}  y");
}

TEST(CommandLine, NoArgumentsGiveAnEmptyLine)
{
    // A null argv must not be read when the count is 0.
    EXPECT_EQ(JoinCommandLine(0, nullptr).Len(), 0);
    char const* argv[] = {"prog"};
    EXPECT_STREQ(JoinCommandLine(1, argv).c(), "prog");
}

TEST(CommandLine, PortableSwitchIsFoundInAnyCase)
{
    // The dash is part of the switch: a bare "portable" does not count.
    struct Case
    {
        char const* line;
        bool portable;
    } const cases[] = {
        {"prog -portable", true}, {"prog -PORTABLE", true}, {"prog -Portable x", true},
        {"prog", false},          {"prog portable", false}, {"", false},
    };
    for (Case const& c : cases) EXPECT_EQ(WantsPortableMode(String(c.line)), c.portable) << c.line;
}

}  // namespace
