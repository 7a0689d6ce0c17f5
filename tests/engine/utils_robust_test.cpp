// Hostile and random texts for the CSV readers, number lists, pick strings and the code-text
// readers. The CSV and number-list results are checked against models written from the field
// rules, independently of the token walks; the other readers must end, stay inside their texts
// (AddressSanitizer watches) and keep their documented invariants.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/zarn_rect.h"
#include "engine/zarn_utils.h"

namespace
{
std::string RandomUtilsText(std::mt19937& rng, char const* alphabet, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, std::strlen(alphabet) - 1);
    std::string s(static_cast<size_t>(length(rng)), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}

std::string UtilsText(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

// Splits text at sep by the field rule: a separator inside '...' or "..." does not split when
// quoted is set; a field counts when it is not empty or text follows its separator, and the
// first field that does not count ends the list. firstAlways takes the first field regardless.
std::vector<std::string> ModelFields(std::string const& text, char sep, bool quoted,
                                     bool firstAlways)
{
    std::vector<std::string> fields;
    size_t pos = 0;
    bool first = true;
    for (;;)
    {
        std::string field;
        size_t p = pos;
        bool single = false;
        bool dbl = false;
        for (; p < text.size(); p++)
        {
            char c = text[p];
            if (quoted && c == '\'' && !dbl) single = !single;
            if (quoted && c == '"' && !single) dbl = !dbl;
            if (c == sep && !single && !dbl) break;
            field += c;
        }
        size_t next = p + 1;
        bool more = next < text.size();
        if (pos >= text.size() && !(first && firstAlways)) break;
        if (!(first && firstAlways) && field.empty() && !more) break;
        fields.push_back(field);
        first = false;
        pos = next;
        if (pos > text.size()) break;
    }
    return fields;
}

int Atoi(std::string const& s)
{
    return std::atoi(s.c_str());  // the tests run in the C locale
}

// The number-list expansion: the first item cut plainly at ',', later items cut at ',' outside
// quotes and parentheses; the list ends at the first empty item.
std::vector<int> ModelNumbers(std::string const& text)
{
    std::vector<int> out;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size())
    {
        std::string item;
        size_t p = pos;
        bool single = false;
        bool dbl = false;
        int depth = 0;
        for (; p < text.size(); p++)
        {
            char c = text[p];
            if (!first)
            {
                if (c == '\'' && !dbl)
                    single = !single;
                else if (c == '"' && !single)
                    dbl = !dbl;
                else if (!single && !dbl && c == '(')
                    depth++;
                else if (!single && !dbl && c == ')')
                    depth--;
            }
            if (c == ',' && (first || (!single && !dbl && depth == 0))) break;
            item += c;
        }
        first = false;
        pos = p + 1;
        if (item.empty()) break;
        size_t lead = 0;
        while (lead < item.size() && static_cast<unsigned char>(item[lead]) <= 32) lead++;
        item = item.substr(lead);
        size_t dash = item.find('-');
        if (!item.empty() && item[0] != '-' && dash != std::string::npos)
        {
            int low = Atoi(item.substr(0, dash));
            int high = Atoi(item.substr(dash + 1));
            for (int v = low; v <= high; v++) out.push_back(v);
        }
        else
        {
            out.push_back(Atoi(item));
        }
    }
    return out;
}
}  // namespace

TEST(CSVRobust, FieldsMatchTheModel)
{
    std::mt19937 rng(1216);
    for (int round = 0; round < 20000; round++)
    {
        std::string text = RandomUtilsText(rng, ",,;\"'ab1- ", 24);
        char sep = round % 2 ? ',' : ';';

        Array<String> texts;
        Utils::CSVToArray(String(text.c_str()), texts, sep);
        std::vector<std::string> got;
        for (String const& s : texts) got.push_back(UtilsText(s));
        ASSERT_EQ(got, ModelFields(text, sep, true, false)) << text;

        PointerList<SmartPointer<String>> list;
        Utils::CSVToSmartList(String(text.c_str()), list, sep);
        std::vector<std::string> smart;
        for (int i = 0; i < list.GetCount(); i++) smart.push_back(UtilsText(*list[i]));
        ASSERT_EQ(smart, ModelFields(text, sep, false, true)) << text;

        Array<int> ints;
        Utils::CSVToArray(String(text.c_str()), ints, sep);
        std::vector<std::string> plain = ModelFields(text, sep, false, false);
        ASSERT_EQ(ints.Size(), static_cast<int>(plain.size())) << text;
        for (int i = 0; i < ints.Size(); i++) ASSERT_EQ(ints[i], Atoi(plain[i])) << text;

        // Joining the fields and reading them back gives the same fields when none of them
        // holds a quote or the separator.
        if (text.find_first_of("\"'") == std::string::npos)
        {
            String joined = Utils::ArrayToCSV(texts, sep);
            Array<String> again;
            Utils::CSVToArray(joined, again, sep);
            std::vector<std::string> back;
            for (String const& s : again) back.push_back(UtilsText(s));
            std::vector<std::string> expected = got;
            while (!expected.empty() && expected.back().empty()) expected.pop_back();
            ASSERT_EQ(back, expected) << text;
        }
    }
}

TEST(NumberListRobust, ExpansionMatchesTheModel)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 20000; round++)
    {
        // One-digit numbers keep every range short.
        std::string text = RandomUtilsText(rng, "0123456789--,, (\"'x\t", 20);
        for (size_t i = 1; i < text.size(); i++)
            if (std::isdigit(static_cast<unsigned char>(text[i])) &&
                std::isdigit(static_cast<unsigned char>(text[i - 1])))
                text[i] = 'x';
        Array<int> ints;
        Utils::NumberStringToIntArray(String(text.c_str()), ints);
        std::vector<int> got(ints.begin(), ints.end());
        ASSERT_EQ(got, ModelNumbers(text)) << text;

        Array<short> shorts;
        Utils::NumberStringToShortArray(String(text.c_str()), shorts);
        ASSERT_EQ(shorts.Size(), ints.Size());
    }
}

TEST(PickStringRobust, AnswersAreAnIndexABracketValueOrTheFallback)
{
    std::mt19937 rng(8);
    for (int round = 0; round < 20000; round++)
    {
        std::string picks = RandomUtilsText(rng, "ab||[]]1-", 20);
        std::string key = RandomUtilsText(rng, "ab[]1", 3);
        int answer = Utils::PickStringToInt(String(key.c_str()), String(picks.c_str()), -999);
        if (answer == -999) continue;
        // Either an index of an entry or a number that appears in brackets.
        bool index = answer >= 0 && answer <= static_cast<int>(picks.size());
        bool bracketed = picks.find('[') != std::string::npos;
        ASSERT_TRUE(index || bracketed) << key << " in " << picks;
    }
}

TEST(CodeTextRobust, ReadersEndAndKeepTheirInvariants)
{
    std::mt19937 rng(2026);
    for (int round = 0; round < 20000; round++)
    {
        String text(RandomUtilsText(rng, "ab {}{};;//\n\t\"'=-,1 x", 40).c_str());

        Array<StringString> blocks;
        text.GetCodeBlocks(blocks);
        int braces = 0;
        for (int i = 0; i < text.Len(); i++) braces += text.c()[i] == '{';
        ASSERT_LE(blocks.Size(), braces);
        for (StringString const& b : blocks)
        {
            ASSERT_GT(b.mFirst.Len(), 0);
            for (String const* s : {&b.mFirst, &b.mSecond})
                for (int i = 0; i < s->Len(); i++)
                    ASSERT_GE(static_cast<unsigned char>(s->c()[i]), 32);
        }

        Array<String> tokens;
        text.TokenizeCode(';', tokens);
        for (String const& t : tokens)
            for (int i = 0; i < t.Len(); i++) ASSERT_GE(static_cast<unsigned char>(t.c()[i]), 32);
        text.Tokenize(',', tokens);
        for (String const& t : tokens) ASSERT_GT(t.Len(), 0);

        String body = text.GetCodeBlockByName("a");
        ASSERT_LE(body.Len(), text.Len());
        String value = text.GetParam("a", ';');
        ASSERT_LE(value.Len(), text.Len());
        text.ToRect();
        text.PercentSimilar("ab {x}");

        String stripped = text;
        stripped.RemoveCodeComments();
        ASSERT_LE(stripped.Len(), text.Len());
        ASSERT_EQ(UtilsText(stripped).find("//"), std::string::npos);
    }
}
