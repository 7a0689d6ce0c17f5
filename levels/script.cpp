// The script compiler: the source is cut into tokens in one pass, then the token list is parsed
// statement by statement. The first fault ends compilation with its line and message.
#include "levels/script.h"

#include <cstdio>
#include <utility>

#include "engine/zarn_string.h"

namespace Script
{

namespace
{

bool IsLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameByte(unsigned char c)
{
    return IsLetter(c) || IsAsciiDigit(c) || c == '_';
}

Token MakeToken(int kind, int line)
{
    Token token;
    token.kind = kind;
    token.line = line;
    return token;
}

[[noreturn]] void Throw(int line, char const* message)
{
    throw Fail{line, message};
}

// A cursor over the token list. The list always ends with an end-of-source token, which the
// cursor never moves past.
class Parser
{
public:
    // Keeps a reference, so the token list must outlive the parser and stay unchanged while it
    // runs; Peek and Next hand out references into it as well.
    explicit Parser(std::vector<Token> const& tokens) : tokens(tokens) {}

    Program Parse();

private:
    Token const& Peek() const { return tokens[pos]; }
    Token const& Next()
    {
        Token const& token = tokens[pos];
        if (token.kind != Token::kEndOfSource) pos++;
        return token;
    }

    void ParseStatement(Program& program);
    Arg ParseArg();
    // Reads "(" number "," number ")" after an "@"; x and y get the two numbers.
    void ParseCell(int& x, int& y);
    Command Build(CommandDef const& def, std::vector<Arg> const& args, int nameLine, int closeLine);

    std::vector<Token> const& tokens;
    size_t pos = 0;
    // Running total of region cells over the whole script, added up in Build and tested once in
    // Parse. Overlapping regions count each time; robot and zibble cells are not counted.
    int64_t cells = 0;
};

// Each round skips line ends, then parses one statement, which leaves its own line end for the
// next round. Both script limits are tested after the last statement, so a syntax fault anywhere
// is reported ahead of them.
Program Parser::Parse()
{
    Program program;
    for (;;)
    {
        while (Peek().kind == Token::kEnd) Next();
        if (Peek().kind == Token::kEndOfSource) break;
        ParseStatement(program);
    }
    // Index kMaxCommands is the first command over the limit: with 100 allowed, the fault names
    // the line of the 101st.
    if (program.commands.size() > static_cast<size_t>(kMaxCommands))
        Throw(program.commands[kMaxCommands].line, "too many commands");
    if (cells > kMaxCells) Throw(1, "too many cells");
    program.ok = true;
    return program;
}

// Reads name, bracket, arguments and bracket, and lets Build check the arguments before looking at
// what follows. In "robot(5) key" the wrong argument is therefore reported, not the second command
// on the line.
void Parser::ParseStatement(Program& program)
{
    Token const& name = Next();
    if (name.kind != Token::kName) Throw(name.line, "a command");
    CommandDef const* def = nullptr;
    for (CommandDef const& candidate : Commands())
        if (name.text == candidate.name)
        {
            def = &candidate;
            break;
        }
    if (!def) Throw(name.line, "no such command");

    Token const& open = Next();
    if (open.kind != Token::kOpen) Throw(open.line, "( after a command");

    std::vector<Arg> args;
    if (Peek().kind != Token::kClose)
    {
        args.push_back(ParseArg());
        // A comma commits to another argument, so "erase(@(1,1),)" fails in ParseArg on the
        // bracket. A line end inside the brackets is a fault too, because it is a token of its own
        // that fits no place there.
        while (Peek().kind == Token::kComma)
        {
            Next();
            args.push_back(ParseArg());
        }
    }
    Token const& close = Next();
    if (close.kind != Token::kClose) Throw(close.line, ") after the arguments");

    program.commands.push_back(Build(*def, args, name.line, close.line));

    Token const& after = Peek();
    if (after.kind != Token::kEnd && after.kind != Token::kEndOfSource)
        Throw(after.line, "one command a line");
}

Arg Parser::ParseArg()
{
    Token const& first = Next();
    Arg arg;
    arg.kind = first.kind;
    arg.line = first.line;
    switch (first.kind)
    {
    case Token::kAt:
    {
        ParseCell(arg.x1, arg.y1);
        arg.x2 = arg.x1;
        arg.y2 = arg.y1;
        arg.singleCell = true;
        if (Peek().kind == Token::kDots)
        {
            Next();
            Token const& at = Next();
            if (at.kind != Token::kAt) Throw(at.line, "a cell, written @(x,y)");
            int x = 0;
            int y = 0;
            // For @(6,3)..@(2,5), x1 6 and x 2 are swapped while y1 3 and y 5 stay, giving the
            // rectangle 2,3 to 6,5. Each axis is ordered separately, so the stored corners may be
            // ones that were not written.
            ParseCell(x, y);
            // The corners may be written in any order.
            if (x < arg.x1) std::swap(x, arg.x1);
            if (y < arg.y1) std::swap(y, arg.y1);
            arg.x2 = x;
            arg.y2 = y;
            // Stays false even for two equal corners, so "robot(@(4,5)..@(4,5))" is refused by
            // Build although it covers one cell.
            arg.singleCell = false;
        }
        return arg;
    }
    case Token::kText: arg.text = first.text; return arg;
    case Token::kNumber:
        // Must be refused here, since first.number holds just the digits read before the limit was
        // passed: 100001 would arrive as 10000.
        if (first.tooBig) Throw(first.line, "a number is too big");
        arg.number = first.number;
        return arg;
    default: Throw(first.line, "a number, a text, or a cell");
    }
}

void Parser::ParseCell(int& x, int& y)
{
    auto expect = [this](int kind) {
        Token const& token = Next();
        if (token.kind != kind) Throw(token.line, "a cell, written @(x,y)");
        return token;
    };
    auto number = [&expect]() {
        Token const& token = expect(Token::kNumber);
        if (token.tooBig) Throw(token.line, "a number is too big");
        return token.number;
    };
    expect(Token::kOpen);
    x = number();
    expect(Token::kComma);
    y = number();
    expect(Token::kClose);
}

// Matches arguments to parameters by position, checks each one and puts its value into the
// command's fields. The parameter's name picks the branch, so renaming one in the table changes
// what it accepts. A wrong argument is reported on its own line, a wrong count on the closing
// bracket's.
Command Parser::Build(CommandDef const& def, std::vector<Arg> const& given, int nameLine,
                      int closeLine)
{
    size_t required = 0;
    for (Param const& param : def.params)
        if (!param.optional) required++;
    if (given.size() < required || given.size() > def.params.size())
        Throw(closeLine, "the wrong number of arguments");

    std::vector<Arg> args = given;
    // Missing arguments are added at the end of the list as numbers, so optional parameters must
    // follow the required ones and be numbers themselves. activate(2) gets the delay 1, which then
    // passes through the same range test as a written one.
    for (size_t i = args.size(); i < def.params.size(); i++)
    {
        Arg filled;
        filled.kind = Token::kNumber;
        filled.number = def.params[i].defaultValue;
        filled.line = closeLine;
        args.push_back(filled);
    }

    Command command;
    command.kind = def.kind;
    command.line = nameLine;
    int numbers = 0;
    for (size_t i = 0; i < def.params.size(); i++)
    {
        Param const& param = def.params[i];
        Arg const& arg = args[i];
        std::string name = param.name;
        if (name == "region" || name == "cell")
        {
            bool region = name == "region";
            if (arg.kind != Token::kAt || (!region && !arg.singleCell))
                Throw(arg.line, region ? "a region" : "a cell");
            command.x1 = arg.x1;
            command.y1 = arg.y1;
            command.x2 = arg.x2;
            command.y2 = arg.y2;
            command.singleCell = arg.singleCell;
            if (region)
            {
                // Inclusive corners need the + 1: @(2,3)..@(6,3) is 5 * 1 = 5 cells. The
                // arithmetic is 64-bit because coordinates reach 100000 either way, and 200001 *
                // 200001 is about 40 billion.
                int64_t area = (int64_t(arg.x2) - arg.x1 + 1) * (int64_t(arg.y2) - arg.y1 + 1);
                // Only "more than the limit" matters: the count stops just above it, so no sum of
                // regions can overflow.
                cells += area;
                if (cells > kMaxCells) cells = kMaxCells + 1;
            }
        }
        else if (name == "text")
        {
            if (arg.kind != Token::kText) Throw(arg.line, "a text");
            if (arg.text.size() > kMaxTextBytes) Throw(arg.line, "a text too long");
            command.text = arg.text;
        }
        else
        {
            if (arg.kind != Token::kNumber) Throw(arg.line, "a number");
            if (arg.number < param.min || arg.number > param.max)
                Throw(arg.line, "a number out of range");
            // These four values lie inside base_block's range of 0 to 127 and are refused for this
            // command alone; key accepts them.
            if (def.kind == kBaseBlock &&
                (arg.number == 38 || arg.number == 39 || arg.number == 40 || arg.number == 43))
                Throw(arg.line, "a teleporter");
            // Numbers are stored in parameter order: paint_tile(3, 12, @(1,1)) gives firstNumber 3
            // and secondNumber 12. A third number would overwrite the second, so a command can
            // have two at most.
            if (numbers++ == 0)
                command.firstNumber = arg.number;
            else
                command.secondNumber = arg.number;
        }
    }
    return command;
}

}  // namespace

// An entry's position must equal its kind, since Canonical uses the kind as an index. A new
// command needs its CommandKind value, its row at that index, and a case in Canonical if it has
// numbers or a text. The min and max of region, cell and text parameters are not read.
std::vector<CommandDef> const& Commands()
{
    static std::vector<CommandDef> const table = [] {
        Param region{"region", 0, 0, false, 0};
        Param cell{"cell", 0, 0, false, 0};
        return std::vector<CommandDef>{
            {"base_block", kBaseBlock, {{"type", 0, 127, false, 0}, region}},
            {"erase", kErase, {region}},
            {"paint", kPaint, {{"style", 1, 10, false, 0}, region}},
            {"paint_tile",
             kPaintTile,
             {{"style", 1, 10, false, 0}, {"shape", 0, 46, false, 0}, region}},
            {"key", kKey, {{"value", 0, 255, false, 0}, region}},
            {"activate", kActivate, {{"key", 1, 255, false, 0}, {"delay", 1, 100000, true, 1}}},
            {"print", kPrint, {{"text", 0, 0, false, 0}}},
            {"robot", kRobot, {cell}},
            {"zibble", kZibble, {cell}},
        };
    }();
    return table;
}

// One pass with i as the read position; each branch must move i forward or the loop would not end.
// Input that fits nothing becomes a token as well, and the parser reports it with its line.
std::vector<Token> Tokenize(std::string const& source)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    size_t const n = source.size();
    auto byte = [&source, n](size_t at) -> unsigned char {
        return at < n ? static_cast<unsigned char>(source[at]) : 0;
    };
    while (i < n)
    {
        unsigned char c = byte(i);
        if (c == ' ' || c == '\t' || c == '\r')
        {
            i++;
        }
        else if (c == '\n')
        {
            tokens.push_back(MakeToken(Token::kEnd, line));
            line++;
            i++;
        }
        else if (c == ';')
        {
            tokens.push_back(MakeToken(Token::kEnd, line));
            i++;
        }
        else if (c == '#')
        {
            while (i < n && source[i] != '\n') i++;
        }
        else if (c == '(' || c == ')' || c == ',' || c == '@')
        {
            int kind = c == '('   ? Token::kOpen
                       : c == ')' ? Token::kClose
                       : c == ',' ? Token::kComma
                                  : Token::kAt;
            tokens.push_back(MakeToken(kind, line));
            i++;
        }
        else if (c == '.')
        {
            if (i + 1 < n && source[i + 1] == '.')
            {
                tokens.push_back(MakeToken(Token::kDots, line));
                i += 2;
            }
            else
            {
                Token token = MakeToken(Token::kStray, line);
                token.text = ".";
                tokens.push_back(token);
                i++;
            }
        }
        else if (IsAsciiDigit(c) || (c == '-' && i + 1 < n && IsAsciiDigit(byte(i + 1))))
        {
            Token token = MakeToken(Token::kNumber, line);
            bool negative = c == '-';
            if (negative) i++;
            int value = 0;
            while (i < n && IsAsciiDigit(byte(i)))
            {
                // Once the limit is passed, the remaining digits are consumed but not added up.
                // value thus stays at 100000 or less and value * 10 + 9 at 1000009 or less, so a
                // long run of digits cannot overflow.
                if (!token.tooBig)
                {
                    int next = value * 10 + (byte(i) - '0');
                    if (next > kMaxNumber)
                        token.tooBig = true;
                    else
                        value = next;
                }
                i++;
            }
            token.number = negative ? -value : value;
            tokens.push_back(token);
        }
        else if (IsLetter(c) || c == '_')
        {
            Token token = MakeToken(Token::kName, line);
            while (i < n && IsNameByte(byte(i)))
            {
                token.text.push_back(FoldAZ(static_cast<char>(byte(i))));
                i++;
            }
            tokens.push_back(token);
        }
        else if (c == '"')
        {
            Token token = MakeToken(Token::kText, line);
            i++;
            bool closed = false;
            while (i < n)
            {
                unsigned char b = byte(i);
                if (b == '"')
                {
                    i++;
                    closed = true;
                    break;
                }
                if (b == '\n') break;
                if (b == '\\')
                {
                    unsigned char e = byte(i + 1);
                    if (i + 1 < n && (e == '\\' || e == '"'))
                    {
                        token.text.push_back(static_cast<char>(e));
                        i += 2;
                        continue;
                    }
                    break;
                }
                token.text.push_back(static_cast<char>(b));
                i++;
            }
            if (!closed)
            {
                // The rest of the line goes with the broken text; its line feed stays.
                token.kind = Token::kBrokenText;
                token.text.clear();
                while (i < n && source[i] != '\n') i++;
            }
            tokens.push_back(token);
        }
        else
        {
            Token token = MakeToken(Token::kStray, line);
            token.text = std::string(1, static_cast<char>(c));
            tokens.push_back(token);
            i++;
        }
    }
    // Added even for an empty source, so the parser's first Peek has a token to read.
    tokens.push_back(MakeToken(Token::kEndOfSource, line));
    return tokens;
}

Program Compile(std::string const& source)
{
    try
    {
        std::vector<Token> tokens = Tokenize(source);
        Parser parser(tokens);
        return parser.Parse();
    }
    catch (Fail const& fail)
    {
        // Starts from a fresh Program, so commands parsed before the fault are not handed out.
        Program program;
        program.ok = false;
        program.errorLine = fail.line;
        program.errorMessage = fail.message;
        return program;
    }
}

std::string Canonical(Program const& program)
{
    if (!program.ok) return "error " + std::to_string(program.errorLine);
    // For example, paint(1, @(2,3)..@(6,3)) comes out as "paint 1 2 3 6 3" and print("Hi") as
    // "print 4869". A compiled program without commands gives an empty string.
    std::vector<CommandDef> const& defs = Commands();
    std::string out;
    for (size_t i = 0; i < program.commands.size(); i++)
    {
        Command const& command = program.commands[i];
        if (i > 0) out += "\n";
        bool known = command.kind >= 0 && command.kind < static_cast<int>(defs.size());
        out += known ? defs[static_cast<size_t>(command.kind)].name : "?";
        auto number = [&out](int value) { out += " " + std::to_string(value); };
        switch (command.kind)
        {
        case kPaintTile:
        case kActivate:
            number(command.firstNumber);
            number(command.secondNumber);
            break;
        case kBaseBlock:
        case kPaint:
        case kKey: number(command.firstNumber); break;
        case kPrint:
        {
            out += " ";
            if (command.text.empty()) out += "-";
            char hex[3];
            // b must be unsigned: a negative char would widen to a negative int and print as eight
            // digits, which do not fit the three bytes of hex.
            for (unsigned char b : command.text)
            {
                std::snprintf(hex, sizeof hex, "%02x", b);
                out += hex;
            }
            break;
        }
        default: break;
        }
        if (command.kind == kActivate || command.kind == kPrint) continue;
        number(command.x1);
        number(command.y1);
        // Goes by how the location was written, not by its size: erase(@(4,5)..@(4,5)) still gives
        // four numbers.
        if (!command.singleCell)
        {
            number(command.x2);
            number(command.y2);
        }
    }
    return out;
}

}  // namespace Script
