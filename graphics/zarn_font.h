// Font: the engine's bitmap font.
//
// Every glyph is a Sprite cut from a texture page of a sprite bundle, with an advance (how far
// the pen moves right after it), an offset from the pen position to the sprite's centre and a
// kerning table indexed by the code point that follows. Glyphs live in blocks of 1024 slots
// (block b holds codes b * 1024 .. b * 1024 + 1023) and are shared through SmartPointer: one
// glyph may sit in several slots and in the default glyph at once (a record's '?' is also its
// default glyph, which stands in for every code without a glyph of its own).
//
// Fonts are filled from the font record of a bundle stream (BundleLoad, on the asset loader's
// worker thread) and then drawn and measured on the main thread:
//   zarn_font.cpp          glyph storage, lookup, loading and editing;
//   zarn_font_measure.cpp  justification widths, widths, heights, positions, wrapping,
//                          truncating and bounding rectangles;
//   zarn_font_draw.cpp     drawing through Graphics;
//   zarn_font_format.cpp   inline format codes (the EX operations) and hot areas.
//
// Text layout: the pen starts at the given point; a line feed (10) moves it down line height + 1,
// a carriage return (13) by 2 * (line height + 1) + return gap, both back to the line's start x.
// The pen advances by glyph advance + letter spacing per code point, plus the kerning of the
// previous code point's glyph at the current one (line-break codes are previous code points too).
#pragma once

#include <functional>

#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_sprite.h"

class Graphics;
class IOBuffer;
class RectComplex;

// When true, drawing truncates the current Graphics translation to whole numbers for the
// duration of a draw.
extern bool gSharpenFonts;

ZarnPoint GetLastFontDrawPos();

class Font
{
public:
    // One glyph; always held through SmartPointer<Font::Character>.
    class Character
    {
    public:
        Sprite mSprite;         // drawn centred on pen position + offset
        float mAdvance = 0.0f;  // pen movement after the glyph, before letter spacing
        float mXOffset = 0.0f;  // pen position -> sprite centre
        float mYOffset = 0.0f;
        CleanArray<float> mKerning;  // indexed by the following code point

        // The kerning before the code point that follows this glyph; 0 for a pair never set.
        float Kerning(int next) const;
        // Sets the kerning before `next` (the table grows with zeros to reach it).
        void SetKerning(int next, float value);
    };

    // One block of 1024 glyph slots, indexed by code mod 1024; grows as slots are created.
    class Charset
    {
    public:
        Array<SmartPointer<Character> > mSlots;
    };

    using DrawHook = std::function<bool(int code, ZarnPoint position, Character* glyph)>;

    Font();
    virtual ~Font();
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;

    // --- Loading ---
    // Reads one font record at the buffer's cursor; glyph sprites come from the page list. The
    // char argument is not used.
    void BundleLoad(char unused, Array<int>& pages, IOBuffer& buffer);
    // The same record with every glyph sprite cut from one texture (sprite records without
    // their page byte).
    void ManualLoad(int texture, IOBuffer& buffer);
    void ManualLoad(int code, Sprite& sprite, ZarnPoint offset);
    void ManualLoad(int code, Sprite& sprite, ZarnPoint offset, float advance);
    void SetupCharacter(int code, int advance, ZarnPoint offset, int texture, ZarnRect source,
                        int width, int height, float drawnWidth, float drawnHeight, float centreX,
                        float centreY);
    void AddKerningPair(String pair, float value);

    // --- Lookup ---
    SmartPointer<Character> GetCharacter(int code);
    Character* GetCharacterPtr(int code, bool create);
    SmartPointer<Character>& GetCharacterRef(int code);
    SmartPointer<Character> CreateCharacter(int code);
    bool IsChar(int code);

    // --- Editing ---
    void TweakOffset(ZarnPoint delta, int from, int to);
    void CopyCharacter(int from, int to);
    void PointLowercaseAtUppercase();

    // --- Drawing and measuring (zarn_font_draw.cpp, zarn_font_measure.cpp) ---
    void Draw(StringUTF8 text, float x, float y);
    float GetJustifyWidth(StringUTF8 text, int& breakIndex, int& breakCode);
    float Width(StringUTF8 text);
    float Width(StringUTF8 text, int n);
    float Height(StringUTF8 text);
    float Height(StringUTF8 text, int n);
    ZarnPoint Size(StringUTF8 text);
    ZarnPoint CharacterPos(StringUTF8 text, int n);
    String Wrap(StringUTF8 text, float width);
    String Truncate(StringUTF8 text, float width, String suffix);
    ZarnRect GetBoundingRect(StringUTF8 text, float x, float y, int justification);

    // --- Inline format codes and hot areas (zarn_font_format.cpp) ---
    void DrawEX(String text, float x, float y);
    float GetJustifyWidthEX(String text, int& breakIndex);
    float WidthEX(String text);
    String WrapEX(String text, float width);
    ZarnRect GetBoundingRectEX(StringUTF8 text, float x, float y, int justification);
    String Unformat(StringUTF8 text);
    void GetHotArea(StringUTF8 text, RectComplex& region, int from, int to, ZarnPoint position);
    void GetHotAreaEX(String text, RectComplex& region, int from, int to, ZarnPoint position);

    // --- Settings and state (in declaration order) ---
    int mJustification = 1;  // 1 starts at x, 0 centres on x, other values end at x
    bool mBlockJustification = false;
    int mLowestCode = -1;  // -1 while the font is empty
    int mHighestCode = -1;
    Array<SmartPointer<Charset> > mBlocks;
    SmartPointer<Character> mDefaultGlyph;
    float mTopOffset = 0.0f;      // from the drawing y up to the top of a line
    float mLineHeight = 0.0f;     // a line feed moves down line height + 1
    char mEscape = '_';           // starts an inline format code
    float mSlantFactor = 0.125f;  // italic shear = line height * slant factor
    int mBoldPasses = 2;
    Array<Color> mPresetColors;   // Color::Spectrum(0..9)
    float mLetterSpacing = 0.0f;  // added to every glyph's advance
    float mReturnGap = 0.0f;      // extra drop of a carriage return
    DrawHook mDrawHook;

private:
    // The slot of a code that holds a glyph, or null (lookup steps 1 to 3).
    SmartPointer<Character>* FindSlot(int code);
    // Reads a record; spriteReader reads one glyph's sprite record.
    void ReadRecord(IOBuffer& buffer, std::function<void(Sprite&)> const& spriteReader);
    // The '?' rule of the single-glyph loads.
    void AdoptQuestionMark(int code, SmartPointer<Character> const& glyph);
    // The widest line of formatted text, or its first line only (the measuring of WidthEX and
    // GetJustifyWidthEX).
    float MeasureLinesEX(String const& text, bool firstLineOnly, bool ignoreCase, int& breakIndex);
    // Kerning of p's glyph before c (0 when p is 0 or has no glyph at all).
    float KernBefore(int p, int c);
    // Advance of c's glyph (the default glyph for a code without one) + letter spacing.
    float AdvanceOf(int c);
    // The distance a line break moves the pen down.
    float BreakDrop(int code) const;
    // The bounding rectangle of a text drawn from (x, y) without justification.
    ZarnRect LineBoundingRect(StringUTF8 text, float x, float y);
    // Starts drawing one run: pushes the translation, snapped to whole units when fonts are
    // sharpened, and truncates the pen position.
    void BeginRun(Graphics& g, float& x, float& y);
    // Draws a text from (x, y) without justification.
    void DrawRun(StringUTF8 text, float x, float y);
    // The same two for texts with format codes.
    ZarnRect LineBoundingRectEX(String text, float x, float y);
    void DrawRunEX(String text, float x, float y);
    // Byte index of the first line feed or carriage return, or -1.
    static int FirstBreakByte(String const& text);
};
