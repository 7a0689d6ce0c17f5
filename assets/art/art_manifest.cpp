/*
 * Reads the text manifest of sheets and their members into a Manifest, and lists the records a
 * sheet's members stand for. Load reads the file and hands it to Parse, which splits each line
 * into words for ParseLine. The order of lines matters: member, method and point lines apply to
 * the latest sheet line, and a point or index line can only name a member given above it. The
 * first error stops the parse with an exception that names the origin and, for a faulty line, its
 * number. RecordOrder and the Records methods count in the same way, so the number of slots equals
 * the sheet's Records().
 */
#include "assets/art/art_manifest.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ArtManifest
{

// An arrays member counts every inner element, so 3 outer by 4 inner makes 12. An index has no
// records of its own, as it only refers to an arrays member.
int Member::Records() const
{
    switch (kind)
    {
    case Kind::Sprite:
    case Kind::Font: return 1;
    case Kind::Array: return count;
    case Kind::Arrays: return count * inner;
    case Kind::Index: return 0;
    }
    return 0;
}

int Sheet::Records() const
{
    int total = 0;
    for (Member const& m : members) total += m.Records();
    return total;
}

// Returns a pointer into the sheet's own list, or null when no member has the name; ParseLine uses
// the null to detect duplicates.
Member const* Sheet::Find(std::string const& wanted) const
{
    for (Member const& m : members)
        if (m.name == wanted) return &m;
    return nullptr;
}

Sheet const* Manifest::Find(std::string const& wanted) const
{
    for (Sheet const& s : sheets)
        if (s.name == wanted) return &s;
    return nullptr;
}

namespace
{

// Carries a message from the line helpers up to Parse, which alone knows the origin and line
// number and adds them. It is not a std::exception, so it has to be caught there.
struct LineError
{
    std::string what;
};

// The whole word must be used up, so "12x", an empty word and a number too large for int are all
// refused. A leading minus is accepted, a leading plus is not; callers check the range themselves.
int ToInt(std::string const& word)
{
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        throw LineError{"not a whole number: " + word};
    return value;
}

float ToFloat(std::string const& word)
{
    float value = 0.0f;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        throw LineError{"not a number: " + word};
    return value;
}

// Splits at the first x, so "64x32" gives w = 64 and h = 32. Each side may be 1 to 2048.
void ToSize(std::string const& word, int& w, int& h)
{
    size_t x = word.find('x');
    if (x == std::string::npos) throw LineError{"size must be WxH: " + word};
    w = ToInt(word.substr(0, x));
    h = ToInt(word.substr(x + 1));
    if (w < 1 || h < 1 || w > 2048 || h > 2048) throw LineError{"size out of range: " + word};
}

// The casts to unsigned char are needed because isalpha and isalnum are undefined for negative
// char values.
bool IsIdentifier(std::string const& word)
{
    if (word.empty() || !(isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return false;
    for (char c : word)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Handles one line, whose word list must not be empty since w[0] is read at once. Sheet, method
// and point lines return early; what remains is taken as a member line, with shared name checks
// before and shared options after the part that depends on its kind.
void ParseLine(Manifest& manifest, std::vector<std::string> const& w)
{
    std::string const& verb = w[0];
    if (verb == "sheet")
    {
        if (w.size() < 4)
            throw LineError{"sheet NAME CLASS GLOBAL [base=CLASS] [before=F] [after=F]"};
        Sheet sheet;
        sheet.name = w[1];
        sheet.className = w[2];
        sheet.global = w[3];
        sheet.base = "SpriteBundle";
        for (size_t i = 4; i < w.size(); i++)
        {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (w[i].rfind("base=", 0) == 0)
                sheet.base = w[i].substr(5);
            else if (w[i].rfind("before=", 0) == 0)
                sheet.before = w[i].substr(7);
            else if (w[i].rfind("after=", 0) == 0)
                sheet.after = w[i].substr(6);
            else
                throw LineError{"unknown sheet option " + w[i]};
        }
        // An empty "before=" or "after=" passes as if it had not been given, while an empty
        // "base=" is refused.
        if (!IsIdentifier(sheet.name) || !IsIdentifier(sheet.className) ||
            !IsIdentifier(sheet.global) || !IsIdentifier(sheet.base) ||
            (!sheet.before.empty() && !IsIdentifier(sheet.before)) ||
            (!sheet.after.empty() && !IsIdentifier(sheet.after)))
            throw LineError{"sheet names must be identifiers"};
        if (manifest.Find(sheet.name)) throw LineError{"sheet " + sheet.name + " given twice"};
        manifest.sheets.push_back(sheet);
        return;
    }
    if (manifest.sheets.empty()) throw LineError{"member before the first sheet line"};
    Sheet& sheet = manifest.sheets.back();

    if (verb == "method")
    {
        if (w.size() < 3) throw LineError{"method DECLARATION"};
        std::string decl;
        // The declaration was split at white space, so it is joined again with single spaces,
        // whatever spacing the manifest had. The closing semicolon is optional there.
        for (size_t i = 1; i < w.size(); i++) decl += (i > 1 ? " " : "") + w[i];
        if (decl.back() != ';') decl += ';';
        sheet.methods.push_back(decl);
        return;
    }
    if (verb == "point")
    {
        if (w.size() != 5) throw LineError{"point MEMBER[ELEMENT] I X Y"};
        std::string name = w[1];
        Point p;
        size_t bracket = name.find('[');
        if (bracket != std::string::npos)
        {
            if (name.back() != ']') throw LineError{"bad element in " + name};
            // For "gun[3]" the bracket is at 3 and the length is 6, so one character from position
            // 4 is read, giving element 3; the name is then cut to "gun".
            p.element = ToInt(name.substr(bracket + 1, name.size() - bracket - 2));
            name = name.substr(0, bracket);
        }
        p.index = ToInt(w[2]);
        p.x = ToFloat(w[3]);
        p.y = ToFloat(w[4]);
        Member* target = nullptr;
        for (Member& m : sheet.members)
            if (m.name == name) target = &m;
        if (!target) throw LineError{"point for unknown member " + name};
        if (target->kind == Kind::Sprite && p.element != -1)
            throw LineError{name + " is not an array"};
        // An array's point must name one element within its count; a point line without brackets
        // does not stand for the whole array.
        if (target->kind == Kind::Array && (p.element < 0 || p.element >= target->count))
            throw LineError{"element out of range for " + name};
        if (target->kind != Kind::Sprite && target->kind != Kind::Array)
            throw LineError{"points go on sprites and sprite arrays only"};
        if (p.index < 0 || p.index > 63) throw LineError{"point index out of range"};
        target->points.push_back(p);
        return;
    }

    Member m;
    // Position of the first option word; each kind moves it past its own fixed words for the loop
    // at the end.
    size_t next = 2;
    if (w.size() < 2 || !IsIdentifier(w[1])) throw LineError{"member name expected"};
    m.name = w[1];
    // Names are unique in a sheet across all kinds, which point and index lines rely on when they
    // look a member up by name alone.
    if (sheet.Find(m.name)) throw LineError{"member " + m.name + " given twice"};
    if (verb == "sprite")
    {
        m.kind = Kind::Sprite;
        if (w.size() < 3) throw LineError{"sprite MEMBER WxH"};
        ToSize(w[2], m.width, m.height);
        next = 3;
    }
    else if (verb == "array")
    {
        m.kind = Kind::Array;
        if (w.size() < 4) throw LineError{"array MEMBER COUNT WxH"};
        m.count = ToInt(w[2]);
        if (m.count < 1 || m.count > 4096) throw LineError{"array count out of range"};
        ToSize(w[3], m.width, m.height);
        next = 4;
    }
    else if (verb == "arrays")
    {
        m.kind = Kind::Arrays;
        if (w.size() < 5) throw LineError{"arrays MEMBER OUTER INNER WxH"};
        m.count = ToInt(w[2]);
        m.inner = ToInt(w[3]);
        // These limits also keep the product in Records() small: 256 * 4096 = 1048576 fits an int
        // easily.
        if (m.count < 1 || m.inner < 1 || m.count > 256 || m.inner > 4096)
            throw LineError{"arrays counts out of range"};
        ToSize(w[4], m.width, m.height);
        next = 5;
    }
    else if (verb == "font")
    {
        m.kind = Kind::Font;
        if (w.size() < 4) throw LineError{"font MEMBER FACE PIXELS"};
        m.face = w[2];
        m.pixels = ToInt(w[3]);
        if (m.pixels < 4 || m.pixels > 256) throw LineError{"font size out of range"};
        next = 4;
    }
    else if (verb == "index")
    {
        m.kind = Kind::Index;
        if (w.size() != 3) throw LineError{"index MEMBER ARRAYS"};
        // Only members already stored are searched, so the arrays line must come first and in the
        // same sheet.
        Member const* source = sheet.Find(w[2]);
        if (!source || source->kind != Kind::Arrays)
            throw LineError{"index needs an arrays member: " + w[2]};
        m.source = w[2];
        next = 3;
    }
    else
        throw LineError{"unknown line kind " + verb};

    // "inherited" suits every kind, "whole" only sprites, array and arrays members, and "back="
    // and "space=" only fonts. An option on the wrong kind ends up in the unknown-option error.
    for (size_t i = next; i < w.size(); i++)
    {
        if (w[i] == "inherited")
            m.inherited = true;
        else if (w[i] == "whole" && m.kind != Kind::Font && m.kind != Kind::Index)
            m.whole = true;
        else if (m.kind == Kind::Font && w[i].rfind("back=", 0) == 0)
        {
            m.outline = ToInt(w[i].substr(5));
            if (m.outline < 1 || m.outline > 16) throw LineError{"outline out of range"};
        }
        else if (m.kind == Kind::Font && w[i].rfind("space=", 0) == 0)
        {
            m.space = ToInt(w[i].substr(6));
            if (m.space < 1 || m.space > 256) throw LineError{"space advance out of range"};
        }
        else
            throw LineError{"unknown option " + w[i]};
    }
    sheet.members.push_back(m);
}

}  // namespace

Manifest Parse(std::string const& text, std::string const& origin)
{
    Manifest manifest;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        number++;
        // A hash starts a comment anywhere in the line, so no name or method declaration can
        // contain one.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        // Splitting at white space also drops the carriage return that a file with Windows line
        // ends leaves on each line.
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        try
        {
            ParseLine(manifest, w);
        }
        catch (LineError const& e)
        {
            throw std::runtime_error(origin + ":" + std::to_string(number) + ": " + e.what);
        }
    }
    // Checked only after the last line, because a sheet's members follow on later lines.
    for (Sheet const& s : manifest.sheets)
        if (s.members.empty())
            throw std::runtime_error(origin + ": sheet " + s.name + " has no members");
    return manifest;
}

// An empty file is no error and gives a manifest without sheets; only a file that cannot be opened
// throws here.
Manifest Load(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the manifest " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), path);
}

// The slots point into the given sheet, so it must outlive them and its members must not change
// meanwhile. Sprites and fonts get element -1. An arrays member is numbered flat, 0 to 11 for 3 by
// 4, and an index adds no slot because its Records() is 0.
std::vector<RecordSlot> RecordOrder(Sheet const& sheet)
{
    std::vector<RecordSlot> slots;
    for (Member const& m : sheet.members)
    {
        if (m.kind == Kind::Sprite || m.kind == Kind::Font)
            slots.push_back({&m, -1});
        else
            for (int i = 0; i < m.Records(); i++) slots.push_back({&m, i});
    }
    return slots;
}

}  // namespace ArtManifest
