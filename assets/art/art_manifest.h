// The sheet manifest: every sheet of the game with its members in record
// order. The class generator and the sheet maker both read it.
#pragma once

#include <string>
#include <vector>

namespace ArtManifest
{

enum class Kind
{
    Sprite,  // one sprite record
    Array,   // count sprite records
    Arrays,  // outer arrays of inner sprite records each
    Font,    // one font record
    Index,   // pointers to the sprites of an Arrays member; no records
};

struct Point
{
    int element = -1;  // array element, or -1 for a plain sprite
    int index = 0;     // which anchor point of the sprite
    float x = 0.0f;
    float y = 0.0f;
};

struct Member
{
    std::string name;
    Kind kind = Kind::Sprite;
    int count = 1;  // elements (Array), outer arrays (Arrays)
    int inner = 0;  // sprites per inner array (Arrays)
    int width = 0;
    int height = 0;
    bool inherited = false;  // declared by the sheet's base class
    bool whole = false;      // packed untrimmed and unturned (frames cut into nine slices)
    std::string face;        // fonts: DejaVu file name
    int pixels = 0;          // fonts: em size in pixels
    int outline = 0;         // fonts: > 0 for a "Back" font
    int space = 0;           // fonts: > 0 replaces the face's space advance (pixels)
    std::string source;      // Index: the Arrays member it points into
    std::vector<Point> points;

    // Sprite records this member takes in the stream (fonts: 1).
    int Records() const;
};

struct Sheet
{
    std::string name;                  // "Play": pages "images://Play", stream "Play.bundle"
    std::string className;             // "Bundle_Play"
    std::string global;                // "gBundle_Play"
    std::string base;                  // "SpriteBundle" unless given
    std::string before;                // a member function the loader calls first, if any
    std::string after;                 // a member function the loader calls last, if any
    std::vector<std::string> methods;  // extra member declarations, defined by hand
    std::vector<Member> members;

    int Records() const;
    Member const* Find(std::string const& name) const;
};

struct Manifest
{
    std::vector<Sheet> sheets;
    Sheet const* Find(std::string const& name) const;
};

// Reads a manifest file; throws std::runtime_error with the file, line and
// reason on any malformed line.
Manifest Load(std::string const& path);
Manifest Parse(std::string const& text, std::string const& origin);

// One record of a sheet's stream, in order: the member, and the array
// element (outer * inner + inner index for Arrays), or -1 for a plain member.
struct RecordSlot
{
    Member const* member = nullptr;
    int element = -1;
};
std::vector<RecordSlot> RecordOrder(Sheet const& sheet);

}  // namespace ArtManifest
