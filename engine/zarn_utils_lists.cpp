// Utils over texts and arrays: CSV fields, number lists with ranges, pick strings, day numbers
// and duplicate-free point arrays.
//
// Numbers are read with the engine's C-locale atoi (TextToInt) and written with its own
// formatter, so no process locale changes a value.
#include <cstdint>
#include <cstring>

#include "engine/zarn_random.h"
#include "engine/zarn_utils.h"

namespace
{
// Whether the walk's cursor stands before the end of the text: more text follows the field
// just taken.
bool MoreFollows(String const& text)
{
    char const* cursor = text.TokenCursor();
    char const* data = text.c();
    return cursor != nullptr && cursor >= data && cursor < data + text.Len();
}

// An empty field is kept as the empty text rather than an unset String.
String FieldText(String const& field)
{
    return field.IsUnset() ? String("") : field;
}

// Walks the fields of text and hands each one that counts to take: a field counts when it is
// not empty or more text follows its separator; the first one that does not ends the walk.
// With quoted, a separator inside '...' or "..." does not split. With firstAlways, the first
// field counts whatever it holds.
template <class Take>
void WalkFields(String& text, char separator, bool quoted, bool firstAlways, Take take)
{
    String field = quoted ? text.GetCodeToken(separator) : text.GetToken(separator);
    bool first = true;
    while ((first && firstAlways) || field.Len() > 0 || MoreFollows(text))
    {
        take(field);
        first = false;
        field = quoted ? text.GetNextCodeToken(separator) : text.GetNextToken(separator);
    }
}

template <class T, class Text>
String Join(Array<T>& in, char separator, Text text)
{
    String out("");
    char sep[2] = {separator, 0};
    for (int i = 0; i < in.Size(); i++)
    {
        if (i > 0) out += sep;
        out += text(in[i]);
    }
    return out;
}

String Decimal(int value)
{
    return Sprintf("%d", value);
}

// Expands a number list, handing every value to add.
template <class Add>
void ExpandNumbers(String& text, Add add)
{
    for (String item = text.GetToken(','); item.Len() > 0; item = text.CGetNextToken(','))
    {
        if (static_cast<unsigned char>(item.c()[0]) <= 32) item.RemoveLeadingSpaces();
        char const* p = item.c();
        char const* dash = std::strchr(p, '-');
        if (p[0] == '-' || !dash)
        {
            add(TextToInt(p));
            continue;
        }
        String low = item.GetSubString(0, static_cast<int>(dash - p));
        int high = TextToInt(dash + 1);
        // A 64-bit counter, so that a range ending at the largest int still ends.
        for (int64_t v = TextToInt(low.c()); v <= high; v++) add(static_cast<int>(v));
    }
}

bool SameText(char const* a, char const* b, bool caseSensitive)
{
    size_t n = std::strlen(a);
    if (n != std::strlen(b)) return false;
    if (n == 0) return true;
    if (caseSensitive) return std::memcmp(a, b, n) == 0;
    return CompI(a, b, static_cast<int>(n));
}

// Keeps the elements for which drop is false, in order.
template <class T, class Drop>
void RemoveWhere(Array<T>& array, Drop drop)
{
    int kept = 0;
    for (int i = 0; i < array.Size(); i++)
    {
        if (drop(array[i])) continue;
        if (kept != i) array[kept] = array[i];
        kept++;
    }
    array.ForceSize(kept);
}
}  // namespace

// --- CSV ---

void Utils::CSVToArray(String text, Array<String>& out, char separator)
{
    WalkFields(text, separator, true, false, [&](String& field) { out.Add(FieldText(field)); });
}

void Utils::CSVToArray(String text, Array<int>& out, char separator)
{
    WalkFields(text, separator, false, false,
               [&](String& field) { out.Add(TextToInt(field.c())); });
}

void Utils::CSVToArray(String text, Array<char>& out, char separator)
{
    WalkFields(text, separator, false, false,
               [&](String& field) { out.Add(static_cast<char>(TextToInt(field.c()))); });
}

void Utils::CSVToArray(String text, Array<bool>& out, char separator)
{
    WalkFields(text, separator, false, false,
               [&](String& field) { out.Add(TextToInt(field.c()) != 0); });
}

String Utils::ArrayToCSV(Array<String>& in, char separator)
{
    return Join(in, separator, [](String& s) { return s; });
}

String Utils::ArrayToCSV(Array<int>& in, char separator)
{
    return Join(in, separator, [](int v) { return Decimal(v); });
}

String Utils::ArrayToCSV(Array<short>& in, char separator)
{
    return Join(in, separator, [](short v) { return Decimal(v); });
}

String Utils::ArrayToCSV(Array<char>& in, char separator)
{
    return Join(in, separator, [](char v) { return Decimal(static_cast<signed char>(v)); });
}

String Utils::ArrayToCSV(Array<bool>& in, char separator)
{
    return Join(in, separator, [](bool v) { return Decimal(v ? 1 : 0); });
}

void Utils::CSVToSmartList(String text, PointerList<SmartPointer<String>>& out, char separator)
{
    WalkFields(text, separator, false, true,
               [&](String& field) { out.Add(SmartPointer<String>(new String(FieldText(field)))); });
}

String Utils::SmartListToCSV(PointerList<SmartPointer<String>>& in, char separator)
{
    String out("");
    char sep[2] = {separator, 0};
    for (int i = 0; i < in.GetCount(); i++)
    {
        if (i > 0) out += sep;
        if (String* s = in[i].GetPointer()) out += *s;
    }
    return out;
}

// --- Number lists ---

void Utils::NumberStringToIntArray(String text, Array<int>& out)
{
    ExpandNumbers(text, [&](int v) { out.Add(v); });
}

void Utils::NumberStringToShortArray(String text, Array<short>& out)
{
    ExpandNumbers(text, [&](int v) { out.Add(static_cast<short>(v)); });
}

int Utils::NumberStringToRandomInt(String text)
{
    Array<int> values;
    NumberStringToIntArray(text, values);
    if (values.Size() == 0) return 0;
    return values[gRandom.Get(values.Size())];
}

// --- Pick strings ---

int Utils::PickStringToInt(String const& key, String picks, int fallback)
{
    int index = 0;
    for (String entry = picks.GetToken('|'); entry.Len() > 0; entry = picks.GetNextToken('|'))
    {
        String braced = entry.GetBracedToken('[', ']', true);
        if (braced.Len() > 0) entry.Delete(braced.c());
        if (SameText(entry.c(), key.c(), key.IsCaseSensitive()))
        {
            if (braced.Len() == 0) return index;
            return TextToInt(braced.c() + 1);
        }
        index++;
    }
    return fallback;
}

// --- Day numbers ---

int Utils::DateToInt(int month, int day, int year)
{
    static int const kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    // Summed in 64 bits and cut to 32, so that no year makes the arithmetic overflow.
    int64_t days = int64_t(year) * 365 + day;
    for (int m = 1; m < month; m++) days += kMonthDays[m - 1];
    int64_t y = (month <= 2) ? int64_t(year) - 1 : int64_t(year);
    return static_cast<int>(static_cast<uint32_t>(days + y / 4 - y / 100 + y / 400));
}

// --- Point arrays and lists ---

void Utils::AddUniquePointToList(PointerList<void*>& list, ZarnPoint p)
{
    for (void* element : list)
    {
        if (element && *static_cast<ZarnPoint*>(element) == p) return;
    }
    list.Add(new ZarnPoint(p));
}

void Utils::AddUniquePointToArray(Array<ZarnPoint>& array, ZarnPoint p, float distance)
{
    float limit = distance * distance;
    for (ZarnPoint const& e : array)
    {
        float dx = p.x - e.x;
        float dy = p.y - e.y;
        if (dx * dx + dy * dy < limit) return;
    }
    array.Add(p);
}

void Utils::AddUniqueIPointToArray(Array<IPoint>& array, IPoint p)
{
    if (!IsIPointInArray(array, p)) array.Add(p);
}

void Utils::RemovePointFromArray(Array<ZarnPoint>& array, ZarnPoint p)
{
    RemoveWhere(array, [&](ZarnPoint const& e) { return e == p; });
}

void Utils::RemoveIPointFromArray(Array<IPoint>& array, IPoint p)
{
    RemoveWhere(array, [&](IPoint const& e) { return e == p; });
}

bool Utils::IsPointInArray(Array<ZarnPoint>& array, ZarnPoint p)
{
    for (ZarnPoint const& e : array)
    {
        if (e == p) return true;
    }
    return false;
}

bool Utils::IsIPointInArray(Array<IPoint>& array, IPoint p)
{
    for (IPoint const& e : array)
    {
        if (e == p) return true;
    }
    return false;
}
