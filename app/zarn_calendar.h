// Daily seeds, the calendar, seasons and holidays of the application framework.
//
// Every date here is the local date read through OS_Core::GetTime, shifted by a number of days
// (a day offset of d means now + d * 86400 seconds). The seed operations are virtual operations
// of App (so an application may replace them) and are defined with the rest in zarn_calendar.cpp:
//     App::DailySeed(d)    the int whose digits are YYYYMMDD of that day (20240305)
//     App::MonthlySeed(d)  the same with YYYYMM
// A day number (DateToInt) grows by one from each Gregorian day to the next, so the difference of
// two day numbers is the number of days between the dates.
//
// Seasons (GetSeason, in this order, joined with "|"):
//     "Christmas" all of December and 1-6 January; "Valentine" 7-14 February; "Autumn" 10-30
//     September and 1-10 October; "Halloween" 15-31 October; "St. Patrick's Day" 14-17 March;
//     "Thanksgiving" 18-30 November; "Easter" the 14 days before Easter Sunday and the Sunday;
//     "Mother's Day" the window before the second Sunday of May, in the years 2023 to 2040.
//
// Main thread only.
#pragma once

#include <ctime>

#include "engine/zarn_string.h"

// The day number of the date; when any argument is -1, today's date.
int DateToInt(int month, int day, int year);
// 31 or 30 days (30 for every month outside 1 to 12); February 28, or 29 in a leap year unless
// commonYear is set.
int GetDaysInMonth(int month, int year, bool commonYear);
// Leap days up to the date: with y = year - 1 for January and February, else year,
// y / 4 - y / 100 + y / 400. The day is not used.
int CountLeapYears(int month, int day, int year);
bool IsToday(int month, int day, int year);
// Today lies between `days` days before the date and the date itself (both included). The
// window reaches back at most into the month before; a window that starts in December of the
// year before (a January date) holds on its December days as well.
bool IsWithinDaysBefore(int month, int day, int year, int days);
// Western Easter Sunday of the year (the anonymous Gregorian algorithm).
void CalculateEaster(int year, int& month, int& day);
// The seasons that hold today, joined with "|"; empty when none.
String GetSeason();
// GetSeason() holds the name, ignoring A-Z case (a part of a season's name counts).
bool IsSeason(String name);
// Today is the holiday the name names: "christmas", "halloween" (whole names), or a name that
// contains "valentine", "new year", "patrick", "easter" (whole name) or "mother".
bool IsHoliday(String name);

// The clock every date above reads. While a moment is set, "now" is that moment (a test sets the
// day this way); ClearCalendarNow goes back to the system's clock.
void SetCalendarNow(std::time_t moment);
void ClearCalendarNow();

// The local date and time `days` days from now, as OS_Core::GetTime reports it.
struct CalendarTime
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int month = 1;
    int day = 1;
    int year = 1970;
    int weekday = 4;
};
CalendarTime CalendarNow(int days);
