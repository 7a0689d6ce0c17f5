// The script compiler: every error message with the line it reports, the compiled commands in
// their text form (Script::Canonical), and programs written back as source compiling to the
// same commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/script.h"

namespace
{

// Adds no separator, so a repeated source line must bring its own line feed.
std::string Repeat(std::string const& line, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) out += line;
    return out;
}

// A source that must fail, with the exact message and the line, counted from 1, that the compiler
// has to report.
struct ErrorCase
{
    std::string source;
    char const* message;
    int line;
};

TEST(ScriptCompilerTest, EveryErrorWithItsMessageAndLine)
{
    // One character over the longest text accepted; the good cases hold one of 255.
    std::string const text256(256, 'a');
    std::vector<ErrorCase> const cases = {
        {"activate(9, 0)", "a number out of range", 1},
        {"activate(0)", "a number out of range", 1},
        {"activate(256)", "a number out of range", 1},
        {"base_block(128, @(1,1))", "a number out of range", 1},
        {"base_block(-1, @(1,1))", "a number out of range", 1},
        {"paint(0, @(1,1))", "a number out of range", 1},
        {"paint(11, @(1,1))", "a number out of range", 1},
        {"paint_tile(1, 47, @(1,1))", "a number out of range", 1},
        {"key(256, @(1,1))", "a number out of range", 1},
        {"base_block(43,@(1,1))", "a teleporter", 1},
        {"base_block(38, @(1,1))", "a teleporter", 1},
        {"base_block(39, @(1,1))", "a teleporter", 1},
        {"\nbase_block(40, @(1,1))", "a teleporter", 2},
        {"base_blok(1, @(0,0))", "no such command", 1},
        {"erase(@(1,1))\n\nErase2(@(1,1))", "no such command", 3},
        {"(1)", "a command", 1},
        {"42", "a command", 1},
        {"erase(@(1,1))\n\n.", "a command", 3},
        {"\xc3\xa9rase(@(1,1))", "a command", 1},
        {"erase @(1,1)", "( after a command", 1},
        {"erase\n(@(1,1))", "( after a command", 1},
        {"erase(\n@(1,1))", "a number, a text, or a cell", 1},
        {"erase(,)", "a number, a text, or a cell", 1},
        {"erase(@(1,1),)", "a number, a text, or a cell", 1},
        {"print(\"open\n)", "a number, a text, or a cell", 1},
        {"\nprint(\"bad \\q escape\")", "a number, a text, or a cell", 2},
        {"print(\"open", "a number, a text, or a cell", 1},
        {"erase(!)", "a number, a text, or a cell", 1},
        {"erase(@(100001,1))", "a number is too big", 1},
        {"erase(@(1,-100001))", "a number is too big", 1},
        {"activate(100001)", "a number is too big", 1},
        {"activate(99999999999999999999)", "a number is too big", 1},
        {"erase(@(1 1))", "a cell, written @(x,y)", 1},
        {"erase(@1,1)", "a cell, written @(x,y)", 1},
        {"erase(@(1,1)..5)", "a cell, written @(x,y)", 1},
        {"erase(@(1,1)..@(2,2)", ") after the arguments", 1},
        {"erase(@(a,1))", "a cell, written @(x,y)", 1},
        {"erase(@(1,1)\n", ") after the arguments", 1},
        {"erase(@(1,1) @(2,2))", ") after the arguments", 1},
        {"erase(@(1,1)", ") after the arguments", 1},
        {"erase()", "the wrong number of arguments", 1},
        {"activate(1, 2, 3)", "the wrong number of arguments", 1},
        {"paint_tile(1, @(1,1))", "the wrong number of arguments", 1},
        {"erase(5)", "a region", 1},
        {"erase(\"x\")", "a region", 1},
        {"robot(@(1,1)..@(2,2))", "a cell", 1},
        {"zibble(3)", "a cell", 1},
        {"print(5)", "a text", 1},
        {"print(@(1,1))", "a text", 1},
        {"print(\"" + text256 + "\")", "a text too long", 1},
        {"activate(\"x\")", "a number", 1},
        {"key(@(1,1), @(1,1))", "a number", 1},
        {"erase(@(1,1)) erase(@(2,2))", "one command a line", 1},
        {"erase(@(1,1)) \"text\"", "one command a line", 1},
        {"erase(@(1,1))\nerase(@(1,1)) x", "one command a line", 2},
        // The limits: the 101st command's line, and line 1 for the cells.
        {"# many\n\n" + Repeat("erase(@(1,1))\n", 101), "too many commands", 103},
        {"erase(@(0,0)..@(500,0))\nerase(@(0,1)..@(499,1))", "too many cells", 1},
        {"erase(@(-1000,-1000)..@(-500,-1000))\nerase(@(0,1)..@(499,1))", "too many cells", 1},
        {"erase(@(0,0)..@(100000,100000))", "too many cells", 1},
        // Any other error comes first, wherever it stands.
        {"erase(@(1,1))\nerase(@(1,1))\nerase(9)\n" + Repeat("erase(@(1,1))\n", 120), "a region",
         3},
        {"erase(@(0,0)..@(2000,0))\nerase(9)", "a region", 2},
    };
    for (ErrorCase const& c : cases)
    {
        // Some sources run to over a thousand characters, so the trace shows just the start.
        SCOPED_TRACE(c.source.substr(0, 60));
        Script::Program program = Script::Compile(c.source);
        EXPECT_FALSE(program.ok);
        EXPECT_EQ(program.errorMessage, c.message);
        EXPECT_EQ(program.errorLine, c.line);
        EXPECT_TRUE(program.commands.empty());
        EXPECT_EQ(Script::Canonical(program), "error " + std::to_string(c.line));
    }
}

// A source that must compile and its canonical text, one command per line with no line feed after
// the last.
struct GoodCase
{
    std::string source;
    std::string canonical;
};

// A program written back as source, in the language's own forms.
std::string SourceOf(Script::Program const& program)
{
    // Indexed by the command's kind below, which works because the table is in kind order; the
    // CommandTable test holds it to that.
    std::vector<Script::CommandDef> const& defs = Script::Commands();
    std::string out;
    auto cell = [](int x, int y) {
        return "@(" + std::to_string(x) + "," + std::to_string(y) + ")";
    };
    for (Script::Command const& c : program.commands)
    {
        Script::CommandDef const& def = defs[static_cast<size_t>(c.kind)];
        std::string args;
        // Counts the numeric parameters met so far in this command, to tell firstNumber from
        // secondNumber.
        int numbers = 0;
        for (Script::Param const& p : def.params)
        {
            if (!args.empty()) args += ", ";
            std::string name = p.name;
            if (name == "region" || name == "cell")
            {
                args += cell(c.x1, c.y1);
                // The second corner is written unless the source gave a single cell. Comparing
                // corners would not do: erase(@(4,4)..@(4,4)) has equal corners but the canonical
                // form "erase 4 4 4 4", while erase(@(4,4)) gives "erase 4 4".
                if (!c.singleCell) args += ".." + cell(c.x2, c.y2);
            }
            else if (name == "text")
            {
                args += "\"";
                for (char ch : c.text)
                {
                    // Quote and backslash are escaped because bare they would end the text or
                    // start an escape; other characters go out as they are.
                    if (ch == '"' || ch == '\\') args += "\\";
                    args += ch;
                }
                args += "\"";
            }
            else
            {
                // Parameters with other names count as numbers, and the post-increment sends the
                // first to firstNumber and the next to secondNumber. So paint_tile(3, 17, ...)
                // comes back in order, and activate(9) is written as activate(9, 1), with its
                // default spelled out.
                args += std::to_string(numbers++ == 0 ? c.firstNumber : c.secondNumber);
            }
        }
        out += std::string(def.name) + "(" + args + ")\n";
    }
    return out;
}

TEST(ScriptCompilerTest, CanonicalFormsAndRoundTrips)
{
    // Corners are sorted on each axis separately: @(2,5)..@(5,3) becomes 2 3 5 5. Names are
    // lower-cased, and texts print as hex, with "-" for an empty one. A # inside a text is plain
    // content, while a remark runs to the end of its line and swallows any semicolon there. The
    // last row fills the limit with two regions of 500 cells, one at negative coordinates, and the
    // robot's cell does not push it over.
    std::vector<GoodCase> const cases = {
        {"", ""},
        {"\n\n# only a remark\n;;\n  \t\r\n", ""},
        {"BASE_BLOCK(31, @(2,3))", "base_block 31 2 3"},
        {"base_block(31, @(2,3))", "base_block 31 2 3"},
        {"base_block(0,@(0,0)); base_block(127, @(1,1)..@(0,0))",
         "base_block 0 0 0\nbase_block 127 0 0 1 1"},
        {"erase(@(5,5)..@(2,3))", "erase 2 3 5 5"},
        {"erase(@(2,5)..@(5,3))", "erase 2 3 5 5"},
        {"erase(@(4,4))", "erase 4 4"},
        {"erase(@(4,4)..@(4,4))", "erase 4 4 4 4"},
        {"erase(@(-100000,0)..@(-100000,0))", "erase -100000 0 -100000 0"},
        {"paint(1, @(0,0)..@(4,0))", "paint 1 0 0 4 0"},
        {"paint_tile(3, 17, @(0,0)..@(1,0))", "paint_tile 3 17 0 0 1 0"},
        {"key(0, @(1,2))", "key 0 1 2"},
        {"activate(9)", "activate 9 1"},
        {"activate(255, 100000)", "activate 255 100000"},
        {"robot(@(-3,-3))", "robot -3 -3"},
        {"zibble ( @ ( 7 , 8 ) )", "zibble 7 8"},
        {"print(\"say \\\"hi\\\"\")", "print 7361792022686922"},
        {"print(\"a\\\\b\")", "print 615c62"},
        {"print(\"\")", "print -"},
        {"print(\"#x\") # a remark", "print 2378"},
        {"erase(@(1,1)) # a remark; erase(@(2,2))", "erase 1 1"},
        {"print(\"" + std::string(255, 'z') + "\")", "print " + Repeat("7a", 255)},
        {Repeat("erase(@(1,1))\n", 100), Repeat("erase 1 1\n", 99) + "erase 1 1"},
        {"erase(@(0,0)..@(499,0))\nerase(@(-600,-600)..@(-101,-600))\nrobot(@(1,1))",
         "erase 0 0 499 0\nerase -600 -600 -101 -600\nrobot 1 1"},
    };
    for (GoodCase const& c : cases)
    {
        SCOPED_TRACE(c.source.substr(0, 60));
        Script::Program program = Script::Compile(c.source);
        // Stops here on failure, since the rest of the loop body uses the compiled program.
        ASSERT_TRUE(program.ok) << program.errorMessage << " on line " << program.errorLine;
        EXPECT_EQ(program.errorLine, 0);
        EXPECT_TRUE(program.errorMessage.empty());
        EXPECT_EQ(Script::Canonical(program), c.canonical);
        // Written back as source, the program compiles to the same commands.
        Script::Program again = Script::Compile(SourceOf(program));
        ASSERT_TRUE(again.ok) << again.errorMessage;
        // Compares canonical texts rather than the commands themselves, so line numbers may differ
        // between the two programs.
        EXPECT_EQ(Script::Canonical(again), Script::Canonical(program));
    }
}

TEST(ScriptCompilerTest, CommandFieldsAndLines)
{
    Script::Program program =
        Script::Compile("# first\nerase(@(5,5)..@(2,3)); erase(@(4,4))\n\nactivate(7)\n");
    ASSERT_TRUE(program.ok);
    // The indexing below needs exactly these three commands.
    ASSERT_EQ(program.commands.size(), 3u);
    Script::Command const& region = program.commands[0];
    EXPECT_EQ(region.kind, Script::kErase);
    // The source gives @(5,5) first; the stored corners are already sorted, lowest x and y in the
    // first.
    EXPECT_EQ(region.x1, 2);
    EXPECT_EQ(region.y1, 3);
    EXPECT_EQ(region.x2, 5);
    EXPECT_EQ(region.y2, 5);
    EXPECT_FALSE(region.singleCell);
    EXPECT_EQ(region.line, 2);
    Script::Command const& single = program.commands[1];
    EXPECT_TRUE(single.singleCell);
    // A single cell fills both corners, so x1 to x2 and y1 to y2 describe it like a region.
    EXPECT_EQ(single.x1, single.x2);
    EXPECT_EQ(single.y1, single.y2);
    EXPECT_EQ(single.line, 2);
    Script::Command const& activate = program.commands[2];
    EXPECT_EQ(activate.firstNumber, 7);
    // The second argument was left out and takes its default of 1.
    EXPECT_EQ(activate.secondNumber, 1);
    EXPECT_TRUE(activate.singleCell);
    // A command without a place keeps its coordinates at zero; the OR of the four is zero only
    // when each of them is.
    EXPECT_EQ(activate.x1 | activate.y1 | activate.x2 | activate.y2, 0);
    EXPECT_EQ(activate.line, 4);
    // A line feed ends a statement, also inside the brackets.
    Script::Program broken = Script::Compile("paint_tile(3, 17,\n@(1,1))");
    EXPECT_FALSE(broken.ok);
    // The statement stops after the comma, so the complaint is about the absent argument, not the
    // closing bracket.
    EXPECT_EQ(broken.errorMessage, "a number, a text, or a cell");
}

TEST(ScriptCompilerTest, TokensOfNumbersNamesAndTexts)
{
    // Digits end where a letter starts, so 12ab is two tokens. A minus belongs to a number only
    // when it touches the digits: -7 is one token, while "- 3" is a stray and a 3. One dot is a
    // stray, two are a range.
    std::vector<Script::Token> tokens =
        Script::Tokenize("12ab -7 - 3 100000 100001 A_b9 . .. \"x\\\"y\"");
    std::vector<int> kinds;
    for (Script::Token const& t : tokens) kinds.push_back(t.kind);
    std::vector<int> const expected = {
        Script::Token::kNumber, Script::Token::kName,   Script::Token::kNumber,
        Script::Token::kStray,  Script::Token::kNumber, Script::Token::kNumber,
        Script::Token::kNumber, Script::Token::kName,   Script::Token::kStray,
        Script::Token::kDots,   Script::Token::kText,   Script::Token::kEndOfSource};
    // Kinds are checked first and must match in full, which makes the fixed indexes below valid.
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(tokens[0].number, 12);
    EXPECT_EQ(tokens[1].text, "ab");
    EXPECT_EQ(tokens[2].number, -7);
    EXPECT_EQ(tokens[4].number, 3);
    EXPECT_EQ(tokens[5].number, 100000);
    EXPECT_FALSE(tokens[5].tooBig);
    // A number past 100000 stays a number token and carries a flag, which keeps "a number is too
    // big" apart from the other errors.
    EXPECT_TRUE(tokens[6].tooBig);
    // Names are lower-cased as they are read, which is how BASE_BLOCK finds its command.
    EXPECT_EQ(tokens[7].text, "a_b9");
    EXPECT_EQ(tokens[10].text, "x\"y");

    // A broken text takes the rest of its line; the line feed still ends the statement.
    tokens = Script::Tokenize("\"a\\n b\" c\nd");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].kind, Script::Token::kBrokenText);
    EXPECT_EQ(tokens[1].kind, Script::Token::kEnd);
    EXPECT_EQ(tokens[2].kind, Script::Token::kName);
    EXPECT_EQ(tokens[2].line, 2);
    EXPECT_EQ(tokens[3].kind, Script::Token::kEndOfSource);
    EXPECT_EQ(tokens[3].line, 2);
}

// Table position and kind number must agree, because SourceOf looks definitions up by kind. A
// command inserted in the middle shifts the later positions, so the kinds and this list have to
// move together.
TEST(ScriptCompilerTest, CommandTable)
{
    std::vector<Script::CommandDef> const& defs = Script::Commands();
    ASSERT_EQ(defs.size(), 9u);
    char const* const names[] = {"base_block", "erase", "paint", "paint_tile", "key",
                                 "activate",   "print", "robot", "zibble"};
    for (size_t i = 0; i < defs.size(); i++)
    {
        // Compares the characters, as both sides are C strings at different addresses.
        EXPECT_STREQ(defs[i].name, names[i]);
        EXPECT_EQ(defs[i].kind, static_cast<int>(i));
    }
    // Built once: the same table every time.
    EXPECT_EQ(&Script::Commands(), &defs);
}

}  // namespace
