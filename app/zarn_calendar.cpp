/*
 * Works out dates, seasons, holidays and date-based seeds from one clock reading, CalendarNow,
 * which tests can pin to a fixed moment. DateToInt turns a date into a running day number, so
 * windows that cross a month or a year can be compared as plain integers. The season and holiday
 * checks build on it and on the computed dates of Easter and Mother's Day. The App methods pack a
 * date into a decimal seed such as 20240305 and take it apart again.
 */
#include "app/zarn_calendar.h"

#include <atomic>
#include <string>

#include "app/zarn_app.h"
#include "platform/os_core.h"

namespace
{

// The moment tests set, or -1 for the system's clock.
std::atomic<long long> gFixedNow{-1};

// Century years are leap years only when 400 divides them: 2000 and 2024 are, 1900 isn't.
bool IsLeapYear(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// Mother's Day: the window's first day in May (or April for 2023) and its last day, the second
// Sunday of May, for the years 2023 to 2040.
struct MothersDay
{
    int startMonth;
    int startDay;
    int lastDay;
};

bool MothersDayOf(int year, MothersDay& out)
{
    if (year < 2023 || year > 2040) return false;
    if (year == 2023)
    {
        out = {4, 14, 14};
        return true;
    }
    // The second Sunday of May: 1 May's weekday by the day numbers (1 January 1970, day number
    // DateToInt(1, 1, 1970), was a Thursday).
    int weekdayOfFirst = ((DateToInt(5, 1, year) - DateToInt(1, 1, 1970)) % 7 + 7 + 4) % 7;
    // Weekdays count from Sunday as 0. In 2024, 1 May is a Wednesday (3), so the first Sunday is 1
    // + 4 = 5 and the second is 12, which makes the window 5 to 12 May. The outer remainder
    // handles a 1 May that is itself a Sunday: 7 % 7 adds nothing.
    int firstSunday = 1 + (7 - weekdayOfFirst) % 7;
    int second = firstSunday + 7;
    out = {5, second - 7, second};
    return true;
}

bool InMothersDayWindow(CalendarTime const& today)
{
    MothersDay window;
    if (!MothersDayOf(today.year, window)) return false;
    // The date is read again and must still be in the same year.
    CalendarTime again = CalendarNow(0);
    if (again.year != today.year) return false;
    int now = DateToInt(again.month, again.day, again.year);
    return now >= DateToInt(window.startMonth, window.startDay, today.year) &&
           now <= DateToInt(5, window.lastDay, today.year);
}

bool NameEquals(String const& name, char const* text)
{
    return name.IsCaseSensitive() ? name == text : name.CompareI(text) == 0;
}

}  // namespace

// The moment must not be negative, because CalendarNow takes any negative value to mean the
// system's clock.
void SetCalendarNow(std::time_t moment)
{
    gFixedNow.store(static_cast<long long>(moment));
}

void ClearCalendarNow()
{
    gFixedNow.store(-1);
}

// Gives the date and time the given number of days from now. A fixed moment is expressed as a
// shift from the real clock, so both cases go through the same OS call. The sum is made in 64 bits
// but passed on as an int of seconds, so the total shift must stay within about 24,855 days either
// way.
CalendarTime CalendarNow(int days)
{
    long long offset = static_cast<long long>(days) * 86400;
    long long fixed = gFixedNow.load();
    if (fixed >= 0) offset += fixed - static_cast<long long>(std::time(nullptr));
    CalendarTime t;
    OS_Core::GetTime(static_cast<int>(offset), &t.hour, &t.minute, &t.second, &t.month, &t.day,
                     &t.year, &t.weekday);
    return t;
}

// commonYear forces 28 days for February, for callers that count leap days separately. Any month
// outside 1 to 12 gives 30.
int GetDaysInMonth(int month, int year, bool commonYear)
{
    switch (month)
    {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 2: return (!commonYear && IsLeapYear(year)) ? 29 : 28;
    default: return 30;
    }
}

// Counts the leap days up to the date. In January and February this year's leap day is still to
// come, so the year before is used: February 2024 gives 490 and March 2024 gives 491.
int CountLeapYears(int month, int /*day*/, int year)
{
    int y = month < 3 ? year - 1 : year;
    return y / 4 - y / 100 + y / 400;
}

// Consecutive dates get consecutive numbers, so differences are days. A -1 in any of the three
// arguments replaces the whole date with today's.
int DateToInt(int month, int day, int year)
{
    if (month == -1 || day == -1 || year == -1)
    {
        CalendarTime today = CalendarNow(0);
        month = today.month;
        day = today.day;
        year = today.year;
    }
    int number = 365 * year + day;
    // Uses common-year month lengths, because CountLeapYears adds the leap day; real lengths would
    // count it twice from March on.
    for (int i = 1; i < month; i++) number += GetDaysInMonth(i, year, true);
    return number + CountLeapYears(month, day, year);
}

bool IsToday(int month, int day, int year)
{
    CalendarTime today = CalendarNow(0);
    return today.month == month && today.day == day && today.year == year;
}

// Both ends count: 14 days before 31 March runs from 17 to 31 March. The start can reach back into
// the previous month but no further, so days must be less than day plus the length of that month.
bool IsWithinDaysBefore(int month, int day, int year, int days)
{
    int startDay = day - days;
    int startMonth = month;
    int startYear = year;
    if (startDay <= 0)
    {
        startMonth = month == 1 ? 12 : month - 1;
        startYear = month == 1 ? year - 1 : year;
        // For 5 April and 14 days, startDay is -9, and adding March's 31 gives 22 March.
        startDay += GetDaysInMonth(startMonth, startYear, false);
    }
    CalendarTime today = CalendarNow(0);
    if (today.year < startYear || today.year > year) return false;
    if (startYear != year)
    {
        // A window that starts in December of the year before: compare whole dates.
        int now = DateToInt(today.month, today.day, today.year);
        return now >= DateToInt(startMonth, startDay, startYear) &&
               now <= DateToInt(month, day, year);
    }
    if (today.month < startMonth) return false;
    if (today.month == startMonth && today.day < startDay) return false;
    if (today.month < month) return true;
    return today.month == month && today.day <= day;
}

// The well-known integer method for Easter Sunday in the Gregorian calendar. For 2024, a is 10, h
// is 4, l is 5 and m is 0, so s is 123; 123 / 31 gives month 3, and the remainder 30 plus 1 gives
// 31 March.
void CalculateEaster(int year, int& month, int& day)
{
    int a = year % 19;
    int b = year / 100;
    int c = year % 100;
    int d = b / 4;
    int e = b % 4;
    int f = (b + 8) / 25;
    int g = (b - f + 1) / 3;
    int h = (19 * a + b - d - g + 15) % 30;
    int i = c / 4;
    int k = c % 4;
    int l = (32 + 2 * e + 2 * i - h - k) % 7;
    int m = (a + 11 * h + 22 * l) / 451;
    int s = h + l - 7 * m + 114;
    month = s / 31;
    day = s % 31 + 1;
}

// Seasons can overlap, so the result lists every one that holds, in table order and separated by a
// bar. On 17 March 2024 both St. Patrick's Day and Easter hold. On a day outside all of them it is
// empty.
String GetSeason()
{
    CalendarTime t = CalendarNow(0);
    int easterMonth = 0;
    int easterDay = 0;
    CalculateEaster(t.year, easterMonth, easterDay);
    struct Season
    {
        char const* name;
        bool holds;
    };
    Season const seasons[] = {
        {"Christmas", t.month == 12 || (t.month == 1 && t.day <= 6)},
        {"Valentine", t.month == 2 && t.day >= 7 && t.day <= 14},
        {"Autumn", (t.month == 9 && t.day >= 10 && t.day <= 30) || (t.month == 10 && t.day <= 10)},
        {"Halloween", t.month == 10 && t.day >= 15},
        {"St. Patrick's Day", t.month == 3 && t.day >= 14 && t.day <= 17},
        {"Thanksgiving", t.month == 11 && t.day >= 18 && t.day <= 30},
        {"Easter", IsWithinDaysBefore(easterMonth, easterDay, t.year, 14)},
        {"Mother's Day", InMothersDayWindow(t)},
    };
    String result("");
    for (Season const& s : seasons)
        if (s.holds) result.AppendToken(String(s.name), String("|"));
    return result;
}

// Part of a name is enough, so "Patrick" finds "St. Patrick's Day".
bool IsSeason(String name)
{
    return GetSeason().FindI(name.c(), 0) >= 0;
}

// Tests for the day itself, not the longer window that GetSeason uses. Christmas, Halloween and
// Easter need the whole name, while the others match on a part of it. An unknown name gives false.
bool IsHoliday(String name)
{
    CalendarTime t = CalendarNow(0);
    if (NameEquals(name, "christmas")) return t.month == 12 && t.day == 25;
    if (NameEquals(name, "halloween")) return t.month == 10 && t.day == 31;
    if (name.FindI("valentine", 0) >= 0) return t.month == 2 && t.day == 14;
    if (name.FindI("new year", 0) >= 0) return t.month == 1 && t.day == 1;
    if (name.FindI("patrick", 0) >= 0) return t.month == 3 && t.day == 17;
    if (NameEquals(name, "easter"))
    {
        int month = 0;
        int day = 0;
        CalculateEaster(t.year, month, day);
        if (t.month == month && t.day == day) return true;
    }
    if (name.FindI("mother", 0) >= 0)
    {
        MothersDay window;
        return MothersDayOf(t.year, window) && t.month == 5 && t.day == window.lastDay;
    }
    return false;
}

// --- The seed operations of App ---

int App::DailySeed(int days)
{
    CalendarTime t = CalendarNow(days);
    return TextToInt(Sprintf("%.4d%.2d%.2d", t.year, t.month, t.day).c());
}

int App::MonthlySeed(int days)
{
    CalendarTime t = CalendarNow(days);
    return TextToInt(Sprintf("%.4d%.2d", t.year, t.month).c());
}

// Any seven days in a row contain each weekday, so a valid weekday is found by the seventh step at
// the latest. On a Wednesday, asking for Wednesday without includeToday gives the seed for a week
// later. A weekday that never occurs gives 0.
int App::NextWeekdaySeed(int weekday, bool includeToday)
{
    for (int i = includeToday ? 0 : 1; i <= 13; i++)
        if (CalendarNow(i).weekday == weekday) return DailySeed(i);
    return 0;
}

// Reads the seed by digit position: 20240305 splits into 2024, 03 and 05. A monthly seed such as
// 202403 has no day digits, so its day is 0.
void App::DailySeedToMDY(int seed, int& month, int& day, int& year)
{
    std::string digits = Sprintf("%d", seed).c();
    // A missing part reads 0.
    auto part = [&digits](size_t start, size_t count) {
        return start < digits.size() ? TextToInt(digits.substr(start, count).c_str()) : 0;
    };
    year = part(0, 4);
    month = part(4, 2);
    day = part(6, 2);
}

int App::DailySeedToInt(int seed)
{
    int month = 0;
    int day = 0;
    int year = 0;
    DailySeedToMDY(seed, month, day, year);
    if (month == -1 || day == -1 || year == -1) return DateToInt(-1, -1, -1);
    return DateToInt(month, day, year);
}

// This getter and those below each read the clock anew, so parts fetched one by one can straddle
// midnight; take a whole date from a single CalendarNow.
int App::GetNowWeekday(int days)
{
    return CalendarNow(days).weekday;
}
int App::GetNowMonth(int days)
{
    return CalendarNow(days).month;
}
int App::GetNowDay(int days)
{
    return CalendarNow(days).day;
}
int App::GetNowYear(int days)
{
    return CalendarNow(days).year;
}
int App::GetNowHour(int days)
{
    return CalendarNow(days).hour;
}
int App::GetNowMinute(int days)
{
    return CalendarNow(days).minute;
}
