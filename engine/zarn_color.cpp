/*
 * Turns colour texts into four float channels and back, and blends, brightens and converts colours
 * between RGB and HSV. Texts enter through FromText, which sorts them into web notation, number
 * lists and names; a listed name's code goes on to FromWeb, so named and web colours share ScanHex
 * as their reader. The palette calls pick from two fixed tables of opaque hues. Const methods
 * return their result, while the others overwrite the colour in place. After RGBToHSV a colour
 * must pass through HSVToRGB before other methods can read it as RGB again.
 */
#include "engine/zarn_color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/zarn_random.h"
#include "engine/zarn_string.h"
#include "engine/zarn_truncate.h"
#include "engine/internal/color_names.h"

// clang-format off
char const* const gColorNames[] = {
    "AliceBlue", "#F0F8FF",          "AntiqueWhite", "#FAEBD7",     "Aqua", "#00FFFF",
    "Aquamarine", "#7FFFD4",         "Azure", "#F0FFFF",            "Beige", "#F5F5DC",
    "Bisque", "#FFE4C4",             "Black", "#000000",            "BlanchedAlmond", "#FFEBCD",
    "Blue", "#0000FF",               "BlueViolet", "#8A2BE2",       "Brown", "#A52A2A",
    "BurlyWood", "#DEB887",          "CadetBlue", "#5F9EA0",        "Chartreuse", "#7FFF00",
    "Chocolate", "#D2691E",          "Coral", "#FF7F50",            "CornflowerBlue", "#6495ED",
    "Cornsilk", "#FFF8DC",           "Crimson", "#DC143C",          "Cyan", "#00FFFF",
    "DarkBlue", "#00008B",           "DarkCyan", "#008B8B",         "DarkGoldenRod", "#B8860B",
    "DarkGray", "#A9A9A9",           "DarkGreen", "#006400",        "DarkKhaki", "#BDB76B",
    "DarkMagenta", "#8B008B",        "DarkOliveGreen", "#556B2F",   "DarkOrange", "#FF8C00",
    "DarkOrchid", "#9932CC",         "DarkRed", "#8B0000",          "DarkSalmon", "#E9967A",
    "DarkSeaGreen", "#8FBC8F",       "DarkSlateBlue", "#483D8B",    "DarkSlateGray", "#2F4F4F",
    "DarkTurquoise", "#00CED1",      "DarkViolet", "#9400D3",       "DeepPink", "#FF1493",
    "DeepSkyBlue", "#00BFFF",        "DimGray", "#696969",          "DodgerBlue", "#1E90FF",
    "FireBrick", "#B22222",          "FloralWhite", "#FFFAF0",      "ForestGreen", "#228B22",
    "Fuchsia", "#FF00FF",            "Gainsboro", "#DCDCDC",        "GhostWhite", "#F8F8FF",
    "Gold", "#FFD700",               "GoldenRod", "#DAA520",        "Gray", "#808080",
    "Green", "#008000",              "GreenYellow", "#ADFF2F",      "HoneyDew", "#F0FFF0",
    "HotPink", "#FF69B4",            "IndianRed", "#CD5C5C",        "Indigo", "#4B0082",
    "Ivory", "#FFFFF0",              "Khaki", "#F0E68C",            "Lavender", "#E6E6FA",
    "LavenderBlush", "#FFF0F5",      "LawnGreen", "#7CFC00",        "LemonChiffon", "#FFFACD",
    "LightBlue", "#ADD8E6",          "LightCoral", "#F08080",       "LightCyan", "#E0FFFF",
    "LightGoldenRodYellow", "#FAFAD2", "LightGray", "#D3D3D3",      "LightGreen", "#90EE90",
    "LightPink", "#FFB6C1",          "LightSalmon", "#FFA07A",      "LightSeaGreen", "#20B2AA",
    "LightSkyBlue", "#87CEFA",       "LightSlateGray", "#778899",   "LightSteelBlue", "#B0C4DE",
    "LightYellow", "#FFFFE0",        "Lime", "#00FF00",             "LimeGreen", "#32CD32",
    "Linen", "#FAF0E6",              "Magenta", "#FF00FF",          "Maroon", "#800000",
    "MediumAquaMarine", "#66CDAA",   "MediumBlue", "#0000CD",       "MediumOrchid", "#BA55D3",
    "MediumPurple", "#9370DB",       "MediumSeaGreen", "#3CB371",   "MediumSlateBlue", "#7B68EE",
    "MediumSpringGreen", "#00FA9A",  "MediumTurquoise", "#48D1CC",  "MediumVioletRed", "#C71585",
    "MidnightBlue", "#191970",       "MintCream", "#F5FFFA",        "MistyRose", "#FFE4E1",
    "Moccasin", "#FFE4B5",           "NavajoWhite", "#FFDEAD",      "Navy", "#000080",
    "OldLace", "#FDF5E6",            "Olive", "#808000",            "OliveDrab", "#6B8E23",
    "Orange", "#FFA500",             "OrangeRed", "#FF4500",        "Orchid", "#DA70D6",
    "PaleGoldenRod", "#EEE8AA",      "PaleGreen", "#98FB98",        "PaleTurquoise", "#AFEEEE",
    "PaleVioletRed", "#DB7093",      "PapayaWhip", "#FFEFD5",       "PeachPuff", "#FFDAB9",
    "Peru", "#CD853F",               "Pink", "#FFC0CB",             "Plum", "#DDA0DD",
    "PowderBlue", "#B0E0E6",         "Purple", "#800080",           "RebeccaPurple", "#663399",
    "Red", "#FF0000",                "RosyBrown", "#BC8F8F",        "RoyalBlue", "#4169E1",
    "SaddleBrown", "#8B4513",        "Salmon", "#FA8072",           "SandyBrown", "#F4A460",
    "SeaGreen", "#2E8B57",           "SeaShell", "#FFF5EE",         "Sienna", "#A0522D",
    "Silver", "#C0C0C0",             "SkyBlue", "#87CEEB",          "SlateBlue", "#6A5ACD",
    "SlateGray", "#708090",          "Snow", "#FFFAFA",             "SpringGreen", "#00FF7F",
    "SteelBlue", "#4682B4",          "Tan", "#D2B48C",              "Teal", "#008080",
    "Thistle", "#D8BFD8",            "Tomato", "#FF6347",           "Turquoise", "#40E0D0",
    "Violet", "#EE82EE",             "Wheat", "#F5DEB3",            "White", "#FFFFFF",
    "WhiteSmoke", "#F5F5F5",         "Yellow", "#FFFF00",           "YellowGreen", "#9ACD32",
    "Lilac", "#C8A2C8",
    "xxx", "#FFFFFF",
};
// clang-format on

static_assert(sizeof(gColorNames) / sizeof(gColorNames[0]) == 2 * (kColorNameCount + 1),
              "the colour-name table holds kColorNameCount pairs and the end pair");

namespace
{

// Indexed by GetSpectrum, so the order is what callers see. The hues are 0, 30, 60, 90, 120, 180,
// 210, 240, 270 and 300 degrees; the steps are not even.
constexpr float kSpectrum[10][3] = {
    {1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.0f},
    {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 1.0f},
    {0.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f},
};

// Row numbers are the argument of Primary; adding or removing a row means changing its range test
// too.
constexpr float kPrimary[7][3] = {
    {1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
    {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f},
};

// One hexadecimal number read as the C library's "%X" scan conversion reads it into an
// unsigned int, but without the process locale: blanks skipped, an optional sign, an optional
// "0x" or "0X" prefix, then the digits. The value saturates at the 64-bit maximum, a minus sign
// negates it modulo 2^64, and the low 32 bits are kept. No digits give 0.
uint32_t ScanHex(char const* p)
{
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // The prefix is skipped only when a digit follows it. A bare "0x" therefore reads as the digit
    // 0 and stops at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;
    uint64_t value = 0;
    bool overflow = false;
    for (int d; (d = HexDigitValue(*p)) >= 0; ++p)
    {
        // Tested before the shift, because a value above this limit would lose its top four bits.
        // Once set, the flag stays set while the remaining digits are consumed.
        if (value > (UINT64_MAX >> 4))
            overflow = true;
        else
            value = (value << 4) | static_cast<uint64_t>(d);
    }
    // Overflow wins over the sign, so a number that is too long ends as 0xFFFFFFFF with or without
    // a minus. Otherwise "-1" wraps to that same value.
    if (overflow)
        value = UINT64_MAX;
    else if (negative)
        value = 0 - value;
    return static_cast<uint32_t>(value);
}

char const* const kHexUpper = "0123456789ABCDEF";

}  // namespace

// --- Construction ---

Color::Color(char const* text)
{
    // The channels already hold opaque white here, so a list that FromText leaves alone, such as
    // "1,0", yields white.
    FromText(text);
}

XColor::XColor(int packed)
{
    // Unsigned, so that an alpha byte of 0x80 or more shifts down without dragging the sign bit
    // along.
    const uint32_t v = static_cast<uint32_t>(packed);
    // 0x80FF0000 gives alpha 128/255, about 0.5, while 0x00FF0000 is opaque red. A fully
    // transparent colour cannot be expressed this way; the lowest alpha is 1/255.
    a = v >= 0x1000000u ? static_cast<float>(v >> 24) / 255.0f : 1.0f;
    r = static_cast<float>((v >> 16) & 255) / 255.0f;
    g = static_cast<float>((v >> 8) & 255) / 255.0f;
    b = static_cast<float>(v & 255) / 255.0f;
}

// --- Texts ---

void Color::FromText(char const* text)
{
    if (!text || !*text)
    {
        *this = Color();
        return;
    }
    // Decided before the comma test, so text starting with '#' is never taken for a number list.
    if (*text == '#')
    {
        FromWeb(text);
        return;
    }

    String s(text);
    bool hasComma = false;
    for (char const* p = text; *p; ++p)
        if (*p == ',') hasComma = true;
    if (hasComma || s.IsNumber())
    {
        // Lets float literals through: "1.0f,0.5f,0f" becomes "1.0,0.5,0". Names never reach this
        // step, so they keep their letters.
        s.Remove("f");
        String field[4];
        field[0] = s.GetToken(',');
        // Continues from the position GetToken set up, so the two calls must stay in this order.
        // Nothing after the fourth field is read.
        for (int i = 1; i < 4; ++i) field[i] = s.GetNextToken(',');
        bool full[4];
        float value[4];
        for (int i = 0; i < 4; ++i)
        {
            // Presence is judged by length, not value, so a written "0" counts as a given channel.
            full[i] = field[i].Len() > 0;
            value[i] = static_cast<float>(TextToDouble(field[i].c()));
        }
        // Only the first two fields are tested here: "0.5" is a mid grey, and an empty second
        // field makes a grey even if later ones are filled. "1,0" matches no branch and changes
        // nothing.
        if (full[0] && !full[1])
        {
            r = g = b = value[0];
            a = 1.0f;
        }
        else if (full[0] && full[1] && full[2] && !full[3])
        {
            r = value[0];
            g = value[1];
            b = value[2];
            a = 1.0f;
        }
        else if (full[0] && full[1] && full[2] && full[3])
        {
            r = value[0];
            g = value[1];
            b = value[2];
            a = value[3];
        }
        return;
    }

    s.RemoveLeadingSpaces();
    s.RemoveTrailingSpaces();
    // Names sit at even indexes with their codes right after them. The "xxx" pair ends the search
    // and must stay last; it is checked before the comparison, so it is never matched as a name.
    for (int i = 0; std::strcmp(gColorNames[i], "xxx") != 0; i += 2)
    {
        if (s.CompareI(gColorNames[i]) == 0)
        {
            FromWeb(gColorNames[i + 1]);
            return;
        }
    }
    *this = Color();
}

void Color::FromWeb(char const* text)
{
    String hex(text ? text : "");
    hex.Remove("#");
    // ScanHex starts behind this prefix and accepts one of its own, so "0xFF8000" and "#FF8000"
    // both read as 0xFF8000: r 1, g 128/255, b 0.
    hex.Insert("0x", 0);
    // The scan format "0x%X" first matches the "0x" just put in front, then reads the number.
    const uint32_t value = ScanHex(hex.c() + 2);
    r = static_cast<float>((value >> 16) & 255) / 255.0f;
    g = static_cast<float>((value >> 8) & 255) / 255.0f;
    b = static_cast<float>(value & 255) / 255.0f;
    a = 1.0f;
}

char const* Color::ToWeb() const
{
    static char buffer[32];
    // Truncation turns 0.5 into 127, or 7F. The mask wraps instead of saturating: 1.5 gives 382,
    // which is kept as 126, or 7E.
    const uint32_t ir = static_cast<uint32_t>(TruncateToInt(r * 255.0f)) & 255;
    const uint32_t ig = static_cast<uint32_t>(TruncateToInt(g * 255.0f)) & 255;
    const uint32_t ib = static_cast<uint32_t>(TruncateToInt(b * 255.0f)) & 255;
    const uint32_t v = ir << 16 | ig << 8 | ib;
    buffer[0] = '#';
    // Takes four bits at a time from the top: a shift of 20 gives the first digit of red, a shift
    // of 0 the last digit of blue.
    for (int i = 0; i < 6; ++i) buffer[1 + i] = kHexUpper[(v >> (20 - 4 * i)) & 15];
    buffer[7] = 0;
    return buffer;
}

char* Color::ToString(int precision) const
{
    char const* format;
    // The precision is a selector, not a count of decimals: the default argument 2 prints three.
    switch (precision)
    {
    case 0: format = "%.0f,%.0f,%.0f,%.0f"; break;
    case 1: format = "%.1f,%.1f,%.1f,%.1f"; break;
    case 2: format = "%.3f,%.3f,%.3f,%.3f"; break;
    case 3: format = "%.4f,%.4f,%.4f,%.4f"; break;
    default: format = "%.2f,%.2f,%.2f,%.2f"; break;
    }
    // Must be a reference: the returned pointer has to outlive this call, which the text of a
    // local String would not.
    String& out = GetDiscardableString();
    out = Sprintf(format, r, g, b, a);
    return out.c();
}

// --- Blending and brightness ---

void Color::Mix(Color other, float f, bool withAlpha)
{
    // An f of 0 keeps the colour and 1 gives the other; values outside that range overshoot. Going
    // from 0.2 towards 1 by 0.25 gives 0.4.
    r = other.r * f + r * (1.0f - f);
    g = other.g * f + g * (1.0f - f);
    b = other.b * f + b * (1.0f - f);
    if (withAlpha) a = other.a * f + a * (1.0f - f);
}

Color Color::Interpolate(Color other, float f) const
{
    f = std::clamp(f, 0.0f, 1.0f);
    return Color(other.r * f + r * (1.0f - f), other.g * f + g * (1.0f - f),
                 other.b * f + b * (1.0f - f), other.a * f + a * (1.0f - f));
}

Color Color::Pastel(float floor) const
{
    auto wash = [floor](float channel) {
        // Channels from about 0.67 upwards become 1. With a floor of 0.5, 0.2 rises to 0.3 and
        // then to the floor, while 0.6 becomes 0.9. The floor comes after the clamp, so a floor
        // above 1 is returned as it is.
        const float v = std::clamp(1.5f * channel, 0.0f, 1.0f);
        return v > floor ? v : floor;
    };
    return Color(wash(r), wash(g), wash(b), std::clamp(a, 0.0f, 1.0f));
}

Color Color::Desaturate(float f) const
{
    // The weights add up to 1, so a grey keeps its brightness. Pure red with f at 1 becomes a grey
    // of 0.3086.
    const float lum = 0.3086f * r + 0.6094f * g + 0.082f * b;
    return Color(std::clamp(r * (1.0f - f) + lum * f, 0.0f, 1.0f),
                 std::clamp(g * (1.0f - f) + lum * f, 0.0f, 1.0f),
                 std::clamp(b * (1.0f - f) + lum * f, 0.0f, 1.0f), std::clamp(a, 0.0f, 1.0f));
}

Color Color::Darken(float f) const
{
    return Color(r * (1.0f - f), g * (1.0f - f), b * (1.0f - f), a);
}

Color Color::Lighten(float f) const
{
    // A channel at 0 stays 0 whatever f is, and clipping can shift the hue: with f at 0.5, 0.8
    // stops at 1 while 0.4 reaches 0.6.
    return Color(std::clamp(r * (1.0f + f), 0.0f, 1.0f), std::clamp(g * (1.0f + f), 0.0f, 1.0f),
                 std::clamp(b * (1.0f + f), 0.0f, 1.0f), std::clamp(a, 0.0f, 1.0f));
}

Color Color::Maximize() const
{
    // Black has no brightest channel to scale up; it stays as it is instead of turning into
    // 0 * infinity = NaN.
    if (r == 0.0f && g == 0.0f && b == 0.0f) return *this;
    // For channels of 0 or more, the smallest reciprocal belongs to the brightest one. A zero
    // channel gives infinity and so never wins: (0.5, 0.25, 0) gets k = 2 and becomes (1, 0.5, 0).
    float k = 1.0f / r;
    if (1.0f / g < k) k = 1.0f / g;
    if (1.0f / b < k) k = 1.0f / b;
    return Color(r * k, g * k, b * k, a);
}

// --- HSV ---

void Color::RGBToHSV()
{
    float max = r;
    if (g > max) max = g;
    if (b > max) max = b;
    // Black has no hue and would divide by zero below. The zero saturation stored here makes
    // HSVToRGB ignore the -1 and return black.
    if (max == 0.0f)
    {
        r = -1.0f;
        g = 0.0f;
        b = 0.0f;
        return;
    }
    float min = r;
    if (g < min) min = g;
    if (b < min) min = b;
    const float delta = max - min;
    const float saturation = delta / max;
    const float value = max;
    float hue;
    // The brightest channel picks the third of the colour wheel, and the other two give the offset
    // within it. For (0, 0.5, 1) blue leads: -0.5 + 4 = 3.5, which is 210 degrees.
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = (b - r) / delta + 2.0f;
    else
        hue = (r - g) / delta + 4.0f;
    hue *= 60.0f;
    // Reds leaning towards blue come out negative: magenta gives -60, stored as 300.
    if (hue < 0.0f) hue += 360.0f;
    // A grey has delta 0, so its hue is 0/0. NaN is the only value unequal to itself, and it
    // becomes hue 0 here.
    if (hue != hue) hue = 0.0f;
    r = hue;
    g = saturation;
    b = value;
}

void Color::HSVToRGB()
{
    // Copied first, because the results overwrite the same three fields.
    const float h = r;
    const float s = g;
    const float v = b;
    if (s == 0.0f)
    {
        r = g = b = v;
        return;
    }
    const float x = h / 60.0f;
    const float fl = std::floor(x);
    const int sector = TruncateToInt(fl);
    const float f = x - static_cast<float>(sector);
    // p is the lowest channel, q falls across the sector and t rises. Hue 210 with s and v at 1
    // gives sector 3 and f 0.5, so p is 0 and q is 0.5: the result is (0, 0.5, 1).
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector)
    {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
}

// --- Palettes ---

void Color::Primary(int which)
{
    if (which < 0 || which > 6)
    {
        *this = Color();
        return;
    }
    *this = Color(kPrimary[which][0], kPrimary[which][1], kPrimary[which][2], 1.0f);
}

Color Color::GetSpectrum(int i)
{
    // The remainder keeps the sign of i: 12 gives entry 2, -3 gives white, but -10 gives 0 and so
    // red.
    const int index = i % 10;
    if (index < 0) return Color();
    return Color(kSpectrum[index][0], kSpectrum[index][1], kSpectrum[index][2], 1.0f);
}

Color Color::Spectrum(int i)
{
    // GetSpectrum would answer white for a negative remainder; testing it here first keeps the
    // present colour instead.
    if (i % 10 >= 0) *this = GetSpectrum(i);
    return *this;
}

// Reads digits without a leading '#', which the text constructor would look up as a name or parse
// as a number.
Color WebColor(char const* text)
{
    Color c;
    c.FromWeb(text);
    return c;
}

Color GetColorSwatch(int i)
{
    return Color::GetSpectrum(i);
}

Color RandomColor()
{
    // 100 is a multiple of the ten entries, so the remainder itself favours none of them.
    return Color::GetSpectrum(gRandom.Get(100) % 10);
}
