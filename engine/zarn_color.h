// Color: the engine's colour value, four floats r, g, b, a (usually 0 to 1), passed and returned
// by value everywhere: drawing colours, tints, fades, markup colours.
//
// Nothing clamps the channels except where an operation says so. RGBToHSV reuses r, g and b to
// hold hue (degrees), saturation and value; HSVToRGB reads them back.
//
// Colour texts never report errors: a null or empty text and an unknown name give opaque white,
// a number list of any other shape leaves the colour unchanged, and web text without hexadecimal
// digits gives opaque black. Every text form is read and written without the process locale.
//
// ToWeb writes one static buffer and ToString uses the ring of discardable Strings: both serve
// one thread at a time (the main thread). RandomColor advances gRandom.
#pragma once

// Number of named colours (the CSS named colours, only the "Gray" spellings, plus "Lilac").
constexpr int kColorNameCount = 142;

struct Color
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    // --- Construction ---
    // Opaque white.
    constexpr Color() = default;
    // White with alpha a.
    constexpr Color(float alpha) : a(alpha) {}
    // White with alpha a converted to float: Color(1) is opaque white, Color(0) transparent
    // white (the integer is not scaled by 255).
    constexpr Color(int alpha) : a(static_cast<float>(alpha)) {}
    constexpr Color(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    // Opaque white, then FromText of the text.
    Color(char const* text);

    // --- Texts ---
    // Parses a colour text: "#RRGGBB" (see FromWeb); a comma list or a plain number (every 'f'
    // removed first): one number is a grey, three are r, g, b with alpha 1, four are r, g, b, a,
    // any other shape leaves the colour unchanged; anything else is a colour name
    // (spaces around it and the case ignored), opaque white when it is not listed.
    void FromText(char const* text);
    // Hexadecimal web notation: every '#' removed, one hexadecimal number read (an optional "0x"
    // prefix is accepted); only its low 24 bits count (0xRRGGBB), alpha becomes 1. Text without
    // hexadecimal digits gives opaque black; "#F00" means 0x000F00.
    void FromWeb(char const* text);
    // "#RRGGBB" (upper case) of r, g and b, each times 255 and truncated, low 8 bits kept. Points
    // into one static buffer that every call overwrites.
    char const* ToWeb() const;
    // The four channels as a comma list; precision 0 gives no decimals, 1 one, 2 three, 3 four,
    // anything else two (engine formatter rules: "1,1,1,1" for white). The text lives in a
    // discardable String of the ring.
    char* ToString(int precision = 2) const;

    // --- Blending and brightness ---
    // In place: r, g, b (and a when withAlpha) move towards other by f (not clamped).
    void Mix(Color other, float f, bool withAlpha = false);
    // other * f + this * (1 - f) for all four channels, f clamped to 0..1.
    Color Interpolate(Color other, float f) const;
    // r, g, b each max(floor, clamp(1.5 * channel)); alpha clamped.
    Color Pastel(float floor) const;
    // Moves r, g, b towards the grey of the same luminance by f; all four channels clamped.
    Color Desaturate(float f) const;
    // r, g, b times (1 - f), unclamped.
    Color Darken(float f) const;
    // r, g, b times (1 + f), then all four channels clamped.
    Color Lighten(float f) const;
    // Scaled so that the brightest channel is 1. Black (no brightest channel) comes back as it
    // is.
    Color Maximize() const;

    // --- HSV, in place; alpha untouched ---
    // r, g, b become hue (0 to 360, -1 for black), saturation and value.
    void RGBToHSV();
    // Hue, saturation and value held in r, g, b become r, g, b.
    void HSVToRGB();

    // --- Palettes ---
    // In place: 0 red, 1 orange, 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta; any other value
    // gives opaque white.
    void Primary(int which);
    // Spectrum entry i mod 10 (truncating remainder) of the ten fully saturated hues, alpha 1; a
    // negative remainder gives opaque white.
    static Color GetSpectrum(int i);
    // Sets the colour to GetSpectrum(i) (a negative remainder leaves it unchanged) and returns a
    // copy of it.
    Color Spectrum(int i);
};

// A Color from 0xAARRGGBB; a value below 0x1000000 (no alpha byte) is opaque.
struct XColor : Color
{
    XColor(int packed);
};

// A colour parsed with Color::FromWeb.
Color WebColor(char const* text);
// The same as Color::GetSpectrum.
Color GetColorSwatch(int i);
// A random spectrum entry: gRandom.Get(100) mod 10.
Color RandomColor();
