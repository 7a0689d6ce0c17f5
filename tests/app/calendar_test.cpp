// Daily seeds, day numbers, Easter, seasons and holidays, on days the tests set through the
// calendar's clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/zarn_app.h"
#include "app/zarn_calendar.h"
#include "platform/platform_test_home.h"

namespace
{

// Seed and weekday queries are methods of App while the holiday and season functions are free, so
// the fixture builds an App and sets one clock that both read. The home folder is entered before
// App is constructed.
class CalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<App>();
    }
    void TearDown() override
    {
        // The day chosen by SetDay lives outside the fixture, so it has to be dropped here or it
        // would carry over into the next test.
        ClearCalendarNow();
        app.reset();
    }
    // Noon of the local date, so that no clock change moves the day.
    static void SetDay(int year, int month, int day)
    {
        // tm counts years from 1900 and months from 0, hence the two subtractions; the remaining
        // fields start at zero.
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        // A negative value makes mktime work out for itself whether summer time applies on that
        // date.
        t.tm_isdst = -1;
        SetCalendarNow(std::mktime(&t));
    }
    std::unique_ptr<App> app;
};

// Easter by the Gauss/Lilius rule as Knuth gives it (The Art of Computer Programming, 1.3.2,
// exercise 14), a different road from the one under test.
void KnuthEaster(int year, int& month, int& day)
{
    // Worked for 2024: golden 11, century 21, skipped 3, moon 1, sunday 2517, epact 139 % 30 = 19.
    // That gives n = 25, a full moon on 25 March, and the Sunday step moves it to 31. The operands
    // of each remainder stay positive over the years tested, so % needs no correction for negative
    // values.
    int golden = year % 19 + 1;
    int century = year / 100 + 1;
    int skipped = 3 * century / 4 - 12;
    int moon = (8 * century + 5) / 25 - 5;
    int sunday = 5 * year / 4 - skipped - 10;
    int epact = (11 * golden + 20 + moon - skipped) % 30;
    // Without this step an epact of 24 would give n = 20, then 50, which is 19 April. Raising it
    // to 25 gives 49, so the full moon falls no later than 18 April.
    if ((epact == 25 && golden > 11) || epact == 24) epact++;
    // n is a day counted from 1 March as 1, so values above 31 run on into April. A full moon
    // before 21 March is too early and the next one, 30 days on, is taken.
    int n = 44 - epact;
    if (n < 21) n += 30;
    // Moves to the Sunday strictly after the full moon: the step is 1 to 7 days, and a full moon
    // that is itself on a Sunday moves a whole week.
    n = n + 7 - (sunday + n) % 7;
    month = n > 31 ? 4 : 3;
    day = n > 31 ? n - 31 : n;
}

TEST(EasterTest, AgreesWithAnIndependentRuleFrom1900To2100)
{
    for (int year = 1900; year <= 2100; year++)
    {
        int month = 0, day = 0, wantMonth = 0, wantDay = 0;
        CalculateEaster(year, month, day);
        KnuthEaster(year, wantMonth, wantDay);
        // Folding month and day into one number, such as 331 for 31 March, compares both at once
        // and shows the whole date on failure.
        EXPECT_EQ(month * 100 + day, wantMonth * 100 + wantDay) << year;
    }
}

TEST(EasterTest, WellKnownDates)
{
    // The list includes 25 April 2038, the latest date Easter can take, and 23 March 2008, one day
    // after the earliest.
    struct Case
    {
        int year, month, day;
    } const cases[] = {{1900, 4, 15}, {1961, 4, 2},  {2000, 4, 23}, {2008, 3, 23}, {2019, 4, 21},
                       {2024, 3, 31}, {2025, 4, 20}, {2038, 4, 25}, {2100, 3, 28}};
    for (Case const& c : cases)
    {
        int month = 0, day = 0;
        CalculateEaster(c.year, month, day);
        EXPECT_EQ(month, c.month) << c.year;
        EXPECT_EQ(day, c.day) << c.year;
    }
}

TEST(CalendarMathTest, DaysInMonth)
{
    // Months outside 1 to 12 expect 30 days. February 1900 has 28 because a century year must
    // divide by 400 to be a leap year, and the third argument set to true holds February at 28
    // even in 2024.
    struct Case
    {
        int month, year;
        bool common;
        int days;
    } const cases[] = {{0, 2024, false, 30}, {13, 2024, false, 30}, {-3, 2024, false, 30},
                       {2, 1900, false, 28}, {2, 2000, false, 29},  {2, 2024, false, 29},
                       {2, 2024, true, 28},  {2, 2023, false, 28},  {1, 2023, false, 31},
                       {4, 2023, false, 30}, {12, 2023, false, 31}, {11, 2023, false, 30}};
    for (Case const& c : cases)
        EXPECT_EQ(GetDaysInMonth(c.month, c.year, c.common), c.days) << c.month << "/" << c.year;
}

TEST(CalendarMathTest, DayNumbersCountDays)
{
    // Differences are compared, not day numbers, so these checks hold whichever day the count
    // starts from.
    EXPECT_EQ(DateToInt(3, 1, 2024) - DateToInt(2, 29, 2024), 1);
    EXPECT_EQ(DateToInt(3, 1, 2023) - DateToInt(2, 28, 2023), 1);
    EXPECT_EQ(DateToInt(1, 1, 2025) - DateToInt(12, 31, 2024), 1);
    EXPECT_EQ(DateToInt(1, 1, 2001) - DateToInt(1, 1, 2000), 366);
    EXPECT_EQ(DateToInt(1, 1, 1901) - DateToInt(1, 1, 1900), 365);
    // Arguments run month, day, year. In February the current year's leap day has not passed, so
    // the count stops at 1999: 499 - 19 + 4 = 484. From March 2000 itself counts: 500 - 20 + 5 =
    // 485.
    EXPECT_EQ(CountLeapYears(2, 10, 2000), 1999 / 4 - 1999 / 100 + 1999 / 400);
    EXPECT_EQ(CountLeapYears(3, 10, 2000), 2000 / 4 - 2000 / 100 + 2000 / 400);
}

TEST_F(CalendarTest, DailySeeds)
{
    SetDay(2024, 3, 5);
    EXPECT_EQ(app->DailySeed(0), 20240305);
    EXPECT_EQ(app->MonthlySeed(0), 202403);
    // Five days back from 5 March lands on the leap day, so the offset must go through the
    // calendar and not be subtracted from the seed's digits.
    EXPECT_EQ(app->DailySeed(-5), 20240229);
    SetDay(2024, 12, 31);
    EXPECT_EQ(app->DailySeed(0), 20241231);
    EXPECT_EQ(app->DailySeed(1), 20250101);
    EXPECT_EQ(app->MonthlySeed(1), 202501);
    EXPECT_EQ(app->GetNowYear(1), 2025);
    // SetDay sets noon, which is where the 12 comes from.
    EXPECT_EQ(app->GetNowHour(0), 12);
}

TEST_F(CalendarTest, NextWeekdaySeedSkipsTodayUnlessAsked)
{
    SetDay(2024, 3, 5);  // a Tuesday
    ASSERT_EQ(app->GetNowWeekday(0), 2);
    // Weekdays count from Sunday as 0. Asking for Tuesday on a Tuesday gives the one a week later,
    // 12 March, unless the flag lets today count. Weekdays outside 0 to 6 give 0, not a seed.
    EXPECT_EQ(app->NextWeekdaySeed(2, false), 20240312);
    EXPECT_EQ(app->NextWeekdaySeed(2, true), 20240305);
    EXPECT_EQ(app->NextWeekdaySeed(0, false), 20240310);
    EXPECT_EQ(app->NextWeekdaySeed(7, true), 0);
    EXPECT_EQ(app->NextWeekdaySeed(-1, true), 0);
}

TEST_F(CalendarTest, SeedsToDayNumbers)
{
    SetDay(2024, 6, 1);
    int month = 0, day = 0, year = 0;
    app->DailySeedToMDY(20240229, month, day, year);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    // A bare year is accepted as a seed: the month and day are overwritten with 0, so the 2 and 29
    // left from the call before must not survive.
    app->DailySeedToMDY(2024, month, day, year);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(app->DailySeedToInt(20240301) - app->DailySeedToInt(20240229), 1);
    // A negative seed stands for today, and so does a negative month in DateToInt, where the 5 and
    // 5 that follow are ignored.
    EXPECT_EQ(app->DailySeedToInt(-1), DateToInt(6, 1, 2024));
    EXPECT_EQ(DateToInt(-1, 5, 5), DateToInt(6, 1, 2024));
    EXPECT_TRUE(IsToday(6, 1, 2024));
    EXPECT_FALSE(IsToday(6, 2, 2024));
}

TEST_F(CalendarTest, WindowsBeforeADate)
{
    // The window includes both ends: 17 March is exactly 14 days before 31 March and holds, the
    // 16th is 15 days before and does not. The date itself holds and the day after fails. Other
    // rows cross a leap day (25 February to 5 March 2024 is 9 days) and a new year (30 December to
    // 3 January is 4).
    struct Case
    {
        int year, month, day;  // today
        int toMonth, toDay, toYear, days;
        bool holds;
    } const cases[] = {
        {2024, 3, 17, 3, 31, 2024, 14, true}, {2024, 3, 16, 3, 31, 2024, 14, false},
        {2024, 3, 31, 3, 31, 2024, 14, true}, {2024, 4, 1, 3, 31, 2024, 14, false},
        {2025, 4, 6, 4, 20, 2025, 14, true},  {2025, 4, 5, 4, 20, 2025, 14, false},
        {2024, 2, 25, 3, 5, 2024, 10, true},  {2024, 2, 23, 3, 5, 2024, 10, false},
        {2023, 3, 1, 3, 31, 2024, 14, false}, {2023, 12, 30, 1, 3, 2024, 5, true},
        {2024, 1, 3, 1, 3, 2024, 5, true},    {2023, 12, 28, 1, 3, 2024, 5, false},
    };
    for (Case const& c : cases)
    {
        SetDay(c.year, c.month, c.day);
        EXPECT_EQ(IsWithinDaysBefore(c.toMonth, c.toDay, c.toYear, c.days), c.holds)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(CalendarTest, Seasons)
{
    // Seasons that overlap are joined with a bar: 17 March 2024 is both St. Patrick's Day and 14
    // days before Easter. A day in no season gives an empty string.
    struct Case
    {
        int year, month, day;
        char const* season;
    } const cases[] = {
        {2024, 1, 1, "Christmas"},
        {2024, 1, 6, "Christmas"},
        {2024, 1, 7, ""},
        {2024, 2, 7, "Valentine"},
        {2024, 9, 10, "Autumn"},
        {2024, 10, 10, "Autumn"},
        {2024, 10, 11, ""},
        {2024, 10, 15, "Halloween"},
        {2024, 3, 14, "St. Patrick's Day"},
        {2024, 3, 17, "St. Patrick's Day|Easter"},
        {2024, 11, 30, "Thanksgiving"},
        {2024, 12, 1, "Christmas"},
        {2024, 5, 5, "Mother's Day"},
        {2024, 5, 12, "Mother's Day"},
        {2024, 5, 13, ""},
        {2023, 4, 14, "Mother's Day"},
        {2041, 5, 12, ""},
    };
    for (Case const& c : cases)
    {
        SetDay(c.year, c.month, c.day);
        EXPECT_STREQ(GetSeason().c(), c.season) << c.year << "-" << c.month << "-" << c.day;
    }
    SetDay(2024, 3, 17);
    // Matching ignores case and accepts part of a season's name, so "day" is found inside "St.
    // Patrick's Day|Easter".
    EXPECT_TRUE(IsSeason(String("EASTER")));
    EXPECT_TRUE(IsSeason(String("day")));
    EXPECT_FALSE(IsSeason(String("Autumn")));
}

TEST_F(CalendarTest, MothersDayIsTheSecondSundayOfMayFrom2024To2040)
{
    struct Case
    {
        int year, sunday;
    } const cases[] = {{2024, 12}, {2025, 11}, {2026, 10}, {2027, 9}, {2028, 14}, {2029, 13},
                       {2030, 12}, {2031, 11}, {2032, 9},  {2033, 8}, {2034, 14}, {2035, 13},
                       {2036, 11}, {2037, 10}, {2038, 9},  {2039, 8}, {2040, 13}};
    for (Case const& c : cases)
    {
        SetDay(c.year, 5, c.sunday);
        EXPECT_TRUE(IsHoliday(String("Mother"))) << c.year;
        // Checks the table itself: each listed date has to be a Sunday.
        EXPECT_EQ(app->GetNowWeekday(0), 0) << c.year;
        // The season opens seven days before the holiday: for 2024, 5 May is in and 4 May is out.
        // Where the Sunday is the 8th, the second call passes day 0, which mktime turns into 30
        // April.
        SetDay(c.year, 5, c.sunday - 7);
        EXPECT_TRUE(IsSeason(String("mother"))) << c.year;
        SetDay(c.year, 5, c.sunday - 8);
        EXPECT_FALSE(IsSeason(String("mother"))) << c.year;
    }
    SetDay(2023, 5, 14);
    EXPECT_TRUE(IsHoliday(String("mother's day")));
    // 12 May 2041 is a second Sunday too, but the years covered end at 2040.
    SetDay(2041, 5, 12);
    EXPECT_FALSE(IsHoliday(String("mother")));
}

TEST_F(CalendarTest, Holidays)
{
    // Case is ignored, and "my valentine" and "Happy NEW YEAR!" show that words around the
    // holiday's name are accepted. Easter is stricter: "Easter Sunday" fails on the very day
    // "Easter" holds.
    struct Case
    {
        int year, month, day;
        char const* name;
        bool holds;
    } const cases[] = {
        {2024, 12, 25, "Christmas", true},   {2024, 12, 25, "christmas eve", false},
        {2024, 12, 24, "christmas", false},  {2024, 10, 31, "HALLOWEEN", true},
        {2024, 2, 14, "my valentine", true}, {2024, 1, 1, "Happy NEW YEAR!", true},
        {2024, 1, 2, "new year", false},     {2024, 3, 17, "St. Patrick", true},
        {2024, 3, 31, "Easter", true},       {2025, 4, 20, "easter", true},
        {2025, 4, 19, "easter", false},      {2024, 3, 31, "Easter Sunday", false},
        {2024, 3, 31, "birthday", false},
    };
    for (Case const& c : cases)
    {
        SetDay(c.year, c.month, c.day);
        EXPECT_EQ(IsHoliday(String(c.name)), c.holds) << c.name;
    }
}

}  // namespace
