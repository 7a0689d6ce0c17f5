// Hostile script text: random bytes, mutated valid scripts and extreme numbers through the
// compiler, and random compiled programs run against a small world. Nothing may crash or read
// outside its memory; every failure carries one of the compiler's messages on a real line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "game/game_links.h"
#include "game/text_world_support.h"
#include "game/world/world.h"
#include "levels/levels_links.h"
#include "levels/script.h"

namespace
{

// CheckProgram looks a failure's message up here word for word, so a message added or reworded in
// the compiler fails these tests until this set follows.
std::set<std::string> const kMessages = {
    "a command",
    "no such command",
    "( after a command",
    "a number, a text, or a cell",
    "a number is too big",
    "a cell, written @(x,y)",
    ") after the arguments",
    "the wrong number of arguments",
    "a region",
    "a cell",
    "a text",
    "a text too long",
    "a number",
    "a number out of range",
    "a teleporter",
    "one command a line",
    "too many commands",
    "too many cells",
};

void CheckProgram(std::string const& source, Script::Program const& program)
{
    // A source without a newline still has one line, and a closing newline opens another: "a\n"
    // counts 2. An error found at the very end of the text therefore stays within range.
    int lines = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
    if (program.ok)
    {
        EXPECT_EQ(program.errorLine, 0);
        EXPECT_TRUE(program.errorMessage.empty());
        EXPECT_LE(program.commands.size(), 100u);
        for (Script::Command const& c : program.commands)
        {
            // Running a program relies on ordered corners. The third seed below holds
            // erase(@(5,5)..@(2,3)), which if it compiles must arrive here as x 2..5 and y 3..5.
            EXPECT_LE(c.x1, c.x2);
            EXPECT_LE(c.y1, c.y2);
            EXPECT_GE(c.kind, 0);
            EXPECT_LE(c.kind, 8);
            EXPECT_GE(c.line, 1);
            EXPECT_LE(c.line, lines);
        }
    }
    else
    {
        EXPECT_TRUE(program.commands.empty());
        EXPECT_EQ(kMessages.count(program.errorMessage), 1u) << program.errorMessage;
        EXPECT_GE(program.errorLine, 1);
        EXPECT_LE(program.errorLine, lines);
    }
    // The text is thrown away. The call is made for failed programs too, since writing one out
    // must cope with an empty command list.
    Script::Canonical(program);
}

TEST(ScriptRobustTest, RandomAndMutatedSourcesCompileOrFailCleanly)
{
    // The seed is fixed and this generator's sequence is set by the C++ standard, so a failing
    // round comes up again at the next run.
    std::mt19937 random(20261216);
    std::string const alphabet =
        "base_block erase paint_tile key activate print robot zibble "
        "@(),..;#\"\\\n\r\t-0123456789xyz_AZ\x80\xff";
    std::string const seeds[] = {
        "base_block(1, @(2,1)..@(6,1))\npaint(1, @(2,1)..@(6,1))\nkey(5, @(4,4)); activate(2)",
        "print(\"say \\\"hi\\\"\") # remark\nrobot(@(-3,-3))\nzibble(@(1,1))",
        "paint_tile(3, 17, @(0,0)..@(1,0))\nerase(@(5,5)..@(2,3))\nactivate(9, 100000)",
    };
    for (int round = 0; round < 4000; round++)
    {
        std::string source;
        // Of the 4000 rounds, the odd 2000 mutate a seed. The even ones are noise: 1000 (round % 4
        // == 0) drawn from the alphabet, which gets further into the parser, and 1000 from any
        // byte value.
        if (round % 2 == 0)
        {
            size_t n = random() % 200;
            for (size_t i = 0; i < n; i++)
                source += round % 4 == 0 ? alphabet[random() % alphabet.size()]
                                         : static_cast<char>(random() % 256);
        }
        else
        {
            source = seeds[random() % 3];
            int edits = 1 + static_cast<int>(random() % 6);
            // An erase can empty the source, and random() % 0 would be undefined, so the edits
            // stop there.
            for (int e = 0; e < edits && !source.empty(); e++)
            {
                size_t at = random() % source.size();
                switch (random() % 3)
                {
                // Up to four characters go. erase() cuts the count off at the end of the string,
                // so a position near the end is fine.
                case 0: source.erase(at, 1 + random() % 4); break;
                case 1: source.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                default: source[at] = static_cast<char>(random() % 256); break;
                }
            }
        }
        SCOPED_TRACE(source);
        CheckProgram(source, Script::Compile(source));
    }
}

TEST(ScriptRobustTest, ExtremeNumbersAndSizes)
{
    // The literal with a zero byte inside is given its length, 13 + 1 + 13 = 27. Without it the
    // string would end at the zero and the second erase would not reach the compiler.
    std::string const sources[] = {
        "erase(@(-100000,-100000)..@(100000,100000))",
        "erase(@(2147483647,0))",
        "activate(" + std::string(5000, '9') + ")",
        "print(\"" + std::string(100000, 'x') + "\")",
        std::string(100000, '\n') + "erase(@(1,1)) erase",
        std::string(50000, '(') + std::string(50000, ')'),
        std::string(20000, '"'),
        "erase(@(0,0)..@(999,0))\n" + std::string(3000, ';') + "robot(@(1,1))",
        std::string("erase(@(1,1))\0erase(@(2,2))", 27),
        "print(\"a\0b\")",
    };
    for (std::string const& source : sources)
    {
        // Some sources are 100000 characters long, so the trace shows just their start.
        SCOPED_TRACE(source.substr(0, 40));
        CheckProgram(source, Script::Compile(source));
    }
    std::string many;
    for (int i = 0; i < 20000; i++) many += "erase(@(0,0))\n";
    Script::Program program = Script::Compile(many);
    EXPECT_EQ(program.errorMessage, "too many commands");
    EXPECT_EQ(program.errorLine, 101);
}

// Random commands, built by hand (no limits, regions anywhere, any numbers a program could
// carry), run against a small world with objects, and the world then ticks on.
TEST(ScriptRobustTest, RandomProgramsRunSafelyOnAWorld)
{
    // The tick reaches the script code through this link. The inner block ends the world's life
    // before the link is taken away again at the bottom.
    InstallLevelsLinks();
    {
        gametest::TextWorld t({
            "############",
            "#..M....M..#",
            "#.R..~~....#",
            "##>>##<<####",
        });
        World& w = *t.world;
        std::mt19937 random(7);
        // Gives -4 to 15 on a grid of 12 by 4, so regions fall inside, across and wholly off its
        // edges. The cast comes before the subtraction because the generator's numbers are
        // unsigned and would wrap below zero.
        auto coordinate = [&random]() { return static_cast<int>(random() % 20) - 4; };
        for (int round = 0; round < 300; round++)
        {
            Script::Program program;
            // Compile is passed by here, so the flag it would set is set by hand.
            program.ok = true;
            int n = 1 + static_cast<int>(random() % 5);
            for (int i = 0; i < n; i++)
            {
                Script::Command c;
                c.kind = static_cast<int>(random() % 9);
                c.firstNumber = static_cast<int>(random() % 128);
                // The compiler never lets a script place teleporter parts.
                if (c.firstNumber == 38 || c.firstNumber == 39 || c.firstNumber == 40 ||
                    c.firstNumber == 43)
                    c.firstNumber = 1;
                // Paint styles are numbered from 1, so the wide range drawn above is narrowed to
                // 1..10 for the two paint commands.
                if (c.kind == Script::kPaint || c.kind == Script::kPaintTile)
                    c.firstNumber = 1 + static_cast<int>(random() % 10);
                if (c.kind == Script::kActivate)
                    c.firstNumber = 1 + static_cast<int>(random() % 255);
                // For activate this is the delay, 1 to 4 updates. For the others it is 0 to 46,
                // the range of the 47 paint shapes.
                c.secondNumber = c.kind == Script::kActivate ? 1 + static_cast<int>(random() % 4)
                                                             : static_cast<int>(random() % 47);
                c.x1 = coordinate();
                c.y1 = coordinate();
                // Keeps x1 <= x2 and y1 <= y2, the order CheckProgram demands of compiled
                // programs.
                c.x2 = std::max(c.x1, coordinate());
                c.y2 = std::max(c.y1, coordinate());
                c.singleCell = c.x1 == c.x2 && c.y1 == c.y2;
                c.text = "cat";
                program.commands.push_back(c);
            }
            World::Entity entity;
            // 1 to 255 fits the byte and leaves out 0, which stands for no key.
            entity.key = static_cast<uint8_t>(1 + random() % 255);
            entity.program = std::make_shared<Script::Program>(program);
            // The list is not cleared between rounds, so a key drawn a second time also fires the
            // programs bound to it earlier.
            w.entities.push_back(entity);
            w.Activate(entity.key, IPoint(1, 1));
            t.Tick();
        }
        // Lets activations still waiting on their delay fire, and the objects move about in what
        // the scripts left behind.
        t.Run(20);
    }
    InstallGameLevelsLink(nullptr);
}

}  // namespace
