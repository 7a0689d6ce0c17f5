/*
 * Checks the engine's text conversions against tables of input and expected output: separated
 * fields to arrays and back, number lists with ranges, pick strings, and day numbers. The helpers
 * copy engine strings and arrays into standard library values first, so that one comparison covers
 * a whole result and a failure prints it. Most parsing tests give the text to a Utils function
 * that fills an array passed by reference. The random pick tests share the global generator and
 * seed it themselves, so they don't depend on the order in which tests run.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "engine/zarn_utils.h"

namespace
{
// Copies by length instead of stopping at the first zero byte, so a stray zero inside the text
// would show up in a comparison.
std::string CsvText(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

std::vector<std::string> CsvTexts(Array<String> const& a)
{
    std::vector<std::string> out;
    for (String const& s : a) out.push_back(CsvText(s));
    return out;
}

std::vector<std::string> CsvTexts(PointerList<SmartPointer<String>>& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); i++) out.push_back(CsvText(*list[i]));
    return out;
}

// The cast to int makes char elements compare and print as numbers, and bool elements as 0 or 1.
template <class T>
std::vector<int> Ints(Array<T> const& a)
{
    std::vector<int> out;
    for (T const& v : a) out.push_back(static_cast<int>(v));
    return out;
}

using Words = std::vector<std::string>;
}  // namespace

// ---------------------------------------------------------------------------
// CSV fields
// ---------------------------------------------------------------------------

TEST(CSV, TextFieldsKeepQuotedSeparatorsAndInnerEmptyFields)
{
    struct Case
    {
        char const* text;
        char sep;
        Words fields;
        Words smartFields;
    };
    // The two parsers differ on quotes: the array form keeps a quoted separator inside its field,
    // quote marks included, while the list form splits there, so "x,y",z gives two fields in one
    // and three in the other. Both drop empty fields at the end. With nothing but empty fields,
    // the array gets no entry and the list gets one empty entry.
    Case const cases[] = {
        {"a,,b,", ',', {"a", "", "b"}, {"a", "", "b"}},
        {"\"x,y\",z", ',', {"\"x,y\"", "z"}, {"\"x", "y\"", "z"}},
        {"", ',', {}, {""}},
        {"a,,", ',', {"a"}, {"a"}},
        {",a", ',', {"", "a"}, {"", "a"}},
        {",", ',', {}, {""}},
        {",,x", ',', {"", "", "x"}, {"", "", "x"}},
        {"'p;q';r", ';', {"'p;q'", "r"}, {"'p", "q'", "r"}},
        {"one", ';', {"one"}, {"one"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.text);
        Array<String> out;
        // This earlier entry must survive, because CSVToArray appends to the array and does not
        // clear it.
        out.Add("kept");
        Utils::CSVToArray(c.text, out, c.sep);
        Words expected = c.fields;
        expected.insert(expected.begin(), "kept");
        EXPECT_EQ(CsvTexts(out), expected);
        // An empty field has to be a set String of length zero. The std::string copies compared
        // above cannot show that difference.
        for (int i = 0; i < out.Size(); i++) EXPECT_FALSE(out[i].IsUnset());

        PointerList<SmartPointer<String>> list;
        Utils::CSVToSmartList(c.text, list, c.sep);
        EXPECT_EQ(CsvTexts(list), c.smartFields);
    }
}

TEST(CSV, NumberFieldsUseAtoi)
{
    Array<int> ints;
    // A leading blank is skipped, while text that is no number and an inner empty field both read
    // as 0. The empty field after the last comma adds nothing, so five values result.
    Utils::CSVToArray(String("1, -2,x,,7,"), ints, ',');
    EXPECT_EQ(Ints(ints), (std::vector<int>{1, -2, 0, 0, 7}));

    Array<char> chars;
    // A value too large for char keeps its low byte: 300 - 256 = 44.
    Utils::CSVToArray(String("65;-1;300"), chars, ';');
    EXPECT_EQ(Ints(chars), (std::vector<int>{65, -1, 44}));

    Array<bool> bools;
    // Each field is read as a number first and is true when that is not zero, so 5 gives 1 and the
    // word "no" gives 0.
    Utils::CSVToArray(String("1,0,,5,no"), bools, ',');
    EXPECT_EQ(Ints(bools), (std::vector<int>{1, 0, 0, 1, 0}));

    Array<int> none;
    // An empty text and an unset one both add no element, not a single 0.
    Utils::CSVToArray(String(""), none, ',');
    Utils::CSVToArray(String(), none, ',');
    EXPECT_EQ(none.Size(), 0);
}

TEST(CSV, NumberFieldsIgnoreTheProcessLocale)
{
    // A toolkit that switches to a locale with other digit rules must not change a value.
    char const* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    // Copied into a std::string because later setlocale calls may overwrite the storage behind the
    // returned pointer.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    for (char const* name : locales)
    {
        // setlocale returns null and changes nothing when the machine lacks the locale, so that
        // name is skipped.
        if (!std::setlocale(LC_ALL, name)) continue;
        Array<int> ints;
        Utils::CSVToArray(String("1000,-12"), ints, ',');
        EXPECT_EQ(Ints(ints), (std::vector<int>{1000, -12})) << name;
        Array<int> values;
        values.Add(1234567);
        values.Add(-8);
        EXPECT_EQ(CsvText(Utils::ArrayToCSV(values, ',')), "1234567,-8") << name;
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(CSV, ArraysJoinWithTheSeparator)
{
    Array<int> ints;
    ints.Add(1);
    ints.Add(-2);
    ints.Add(3);
    EXPECT_EQ(CsvText(Utils::ArrayToCSV(ints, ';')), "1;-2;3");

    Array<int> empty;
    String joined = Utils::ArrayToCSV(empty, ',');
    EXPECT_EQ(CsvText(joined), "");

    Array<bool> bools;
    bools.Add(true);
    bools.Add(false);
    EXPECT_EQ(CsvText(Utils::ArrayToCSV(bools, ',')), "1,0");

    Array<short> shorts;
    shorts.Add(-32768);
    shorts.Add(7);
    EXPECT_EQ(CsvText(Utils::ArrayToCSV(shorts, ',')), "-32768,7");

    Array<char> chars;
    // Char elements are written as signed numbers, not as characters: 200 is stored as 200 - 256 =
    // -56, and 'A' comes out as 65.
    chars.Add(static_cast<char>(200));
    chars.Add('A');
    EXPECT_EQ(CsvText(Utils::ArrayToCSV(chars, ',')), "-56,65");

    Array<String> texts;
    texts.Add("a");
    // An unset String joins as an empty field. Joining adds no quotes, so the comma inside "c,d"
    // can't be told from a separator afterwards.
    texts.Add(String());
    texts.Add("c,d");
    EXPECT_EQ(CsvText(Utils::ArrayToCSV(texts, ',')), "a,,c,d");
}

TEST(CSV, SmartListJoins)
{
    PointerList<SmartPointer<String>> list;
    EXPECT_EQ(CsvText(Utils::SmartListToCSV(list, ',')), "");
    Utils::CSVToSmartList(String("x|y||z"), list, '|');
    EXPECT_EQ(CsvText(Utils::SmartListToCSV(list, '|')), "x|y||z");
}

TEST(CSV, RoundTripOfIntArrays)
{
    Array<int> values;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal,
    // and the list needs elements of one type.
    for (int v : {0, 1, -1, 2147483647, -2147483647 - 1, 42}) values.Add(v);
    Array<int> back;
    Utils::CSVToArray(Utils::ArrayToCSV(values, ','), back, ',');
    EXPECT_EQ(Ints(back), Ints(values));
}

// ---------------------------------------------------------------------------
// Number lists and pick strings
// ---------------------------------------------------------------------------

TEST(NumberLists, RangesExpandAndTheListEndsAtAnEmptyItem)
{
    struct Case
    {
        char const* text;
        std::vector<int> values;
    };
    // A minus at the start of an item is a sign, and one after a number makes a range with both
    // ends included. A range whose end is below its start, such as 7-6, adds nothing. The comma
    // inside parentheses does not split, so (2,3) is one item and reads as 0. The last row ends at
    // the largest int, where a loop that stepped one further would overflow.
    Case const cases[] = {
        {"1, 3-5,-2,7-6,9", {1, 3, 4, 5, -2, 9}},
        {"1,,2", {1}},
        {"", {}},
        {"-3", {-3}},
        {"5-", {}},
        {"-", {0}},
        {"2-2", {2}},
        {"\t 4-6", {4, 5, 6}},
        {"1,(2,3),4", {1, 0, 4}},
        {"x", {0}},
        {"2147483646-2147483647", {2147483646, 2147483647}},
    };
    for (Case const& c : cases)
    {
        Array<int> out;
        Utils::NumberStringToIntArray(c.text, out);
        EXPECT_EQ(Ints(out), c.values) << c.text;
    }
    Array<short> shorts;
    // The range runs over int values and each is then cut to 16 bits: 65535 becomes -1, 65536
    // becomes 0 and 65537 becomes 1.
    Utils::NumberStringToShortArray("65535-65537,-1", shorts);
    EXPECT_EQ(Ints(shorts), (std::vector<int>{-1, 0, 1, -1}));
}

TEST(NumberLists, RandomPickComesFromTheList)
{
    // A fixed seed makes the 200 picks the same on each run, so the check that all three values
    // turn up cannot fail by chance.
    gRandom.Seed(1234);
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 200; i++)
    {
        int v = Utils::NumberStringToRandomInt("10-12");
        // These must be ASSERT checks: a value outside 10 to 12 would index past the end of seen.
        ASSERT_GE(v, 10);
        ASSERT_LE(v, 12);
        seen[v - 10] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(Utils::NumberStringToRandomInt(""), 0);

    // The same seed gives the same picks.
    gRandom.Seed(99);
    int first = Utils::NumberStringToRandomInt("1-1000");
    gRandom.Seed(99);
    EXPECT_EQ(Utils::NumberStringToRandomInt("1-1000"), first);
}

TEST(PickStrings, NamesGiveIndexOrBracketedValue)
{
    struct Case
    {
        char const* key;
        char const* picks;
        int result;
    };
    // The default of -7 marks "not found". Names match without regard to case and yield their
    // position from 0, unless a bracketed number before or after the name replaces it. Blanks are
    // not trimmed, so "Normal " finds nothing, and an empty entry ends the search, so b is not
    // reached in a||b.
    Case const cases[] = {
        {"hard", "Easy|Normal|Hard", 2},
        {"High", "Low[10]|High[25]", 25},
        {"Extreme", "Low[10]|High[25]", -7},
        {"Easy", "Easy|Normal", 0},
        {"Mid", "Lo[1]|[2]Mid|Hi[3]", 2},
        {"Normal ", "Easy|Normal", -7},
        {"b", "a||b", -7},
        {"x", "", -7},
        {"v", "v[-4]", -4},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Utils::PickStringToInt(c.key, c.picks, -7), c.result) << c.key << " " << c.picks;

    String sensitive("hard");
    // The flag on the key decides how names are compared: "hard" no longer matches "Hard".
    sensitive.SetCaseSensitive(true);
    EXPECT_EQ(Utils::PickStringToInt(sensitive, "Easy|Normal|Hard", -1), -1);
    EXPECT_EQ(Utils::PickStringToInt(sensitive, "Easy|Normal|hard", -1), 2);
}

// ---------------------------------------------------------------------------
// Day numbers
// ---------------------------------------------------------------------------

TEST(DayNumbers, DifferencesCountDays)
{
    // The arguments are month, day, year. 2000 has a February 29, which makes the gap two days;
    // 1900 is a century year without one, so the gap there is one.
    EXPECT_EQ(Utils::DateToInt(3, 1, 2000) - Utils::DateToInt(2, 28, 2000), 2);
    EXPECT_EQ(Utils::DateToInt(3, 1, 1900) - Utils::DateToInt(2, 28, 1900), 1);
    EXPECT_EQ(Utils::DateToInt(1, 1, 2025) - Utils::DateToInt(12, 31, 2024), 1);
    EXPECT_EQ(Utils::DateToInt(1, 1, 2025) - Utils::DateToInt(1, 1, 2024), 366);
    EXPECT_EQ(Utils::DateToInt(1, 1, 2024) - Utils::DateToInt(1, 1, 2023), 365);
    // A full 400-year Gregorian cycle has 97 leap days: 400 * 365 + 97 = 146097.
    EXPECT_EQ(Utils::DateToInt(1, 1, 2001) - Utils::DateToInt(1, 1, 1601), 146097);
    // Months outside the table are taken as the nearest month.
    EXPECT_EQ(Utils::DateToInt(0, 5, 2020), Utils::DateToInt(1, 5, 2020));
    EXPECT_EQ(Utils::DateToInt(13, 5, 2020), Utils::DateToInt(12, 5, 2020));
}
