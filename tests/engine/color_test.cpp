/*
 * Checks the engine's colours: the four-float layout, reading and writing colours as text, the
 * table of colour names, packed integers, mixing, brightness, HSV conversion and the palettes.
 * Expected channels go through ExpectColor, which allows for float rounding. The text tests start
 * from a colour with four unusual channels, so one that was wrongly left alone or wrongly
 * overwritten is seen. Two tests touch state shared by the process: one switches the numeric
 * locale and puts it back, the other reseeds gRandom.
 */
#include "engine/zarn_color.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/zarn_random.h"
#include "engine/internal/color_names.h"

namespace
{

void ExpectColor(Color c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST(ColorTest, LayoutAndConstructors)
{
    static_assert(std::is_standard_layout_v<Color> && std::is_trivially_copyable_v<Color>);
    // Four floats of 4 bytes without padding make 16, and XColor adds no data of its own, so
    // converting it to a Color loses nothing.
    static_assert(sizeof(Color) == 16 && sizeof(XColor) == 16);
    EXPECT_EQ(offsetof(Color, r), 0u);
    EXPECT_EQ(offsetof(Color, a), 12u);

    ExpectColor(Color(), 1, 1, 1, 1);
    // A single number sets the alpha and leaves the colour white. This holds for integers too, so
    // Color(0) is transparent white and not black.
    ExpectColor(Color(0.25f), 1, 1, 1, 0.25f);
    ExpectColor(Color(1), 1, 1, 1, 1);
    ExpectColor(Color(0), 1, 1, 1, 0);
    ExpectColor(Color(7), 1, 1, 1, 7);  // not scaled by 255
    ExpectColor(Color(0.1f, 0.2f, 0.3f, 0.4f), 0.1f, 0.2f, 0.3f, 0.4f);
    ExpectColor(Color("Navy"), 0, 0, 128.0f / 255, 1);
}

TEST(ColorTest, NameTableHoldsTheNamedColoursInOrder)
{
    // The table is flat: the name of entry i is at 2 * i and its value at 2 * i + 1. The name
    // "xxx" marks the end and is not a colour.
    int count = 0;
    while (std::strcmp(gColorNames[2 * count], "xxx") != 0) ++count;
    EXPECT_EQ(count, 142);
    EXPECT_EQ(count, kColorNameCount);
    EXPECT_STREQ(gColorNames[0], "AliceBlue");
    EXPECT_STREQ(gColorNames[1], "#F0F8FF");
    EXPECT_STREQ(gColorNames[2 * 141], "Lilac");
    EXPECT_STREQ(gColorNames[2 * 141 + 1], "#C8A2C8");
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(gColorNames[2 * i]);
        char const* value = gColorNames[2 * i + 1];
        ASSERT_EQ(std::strlen(value), 7u);
        EXPECT_EQ(value[0], '#');
        EXPECT_EQ(std::strspn(value + 1, "0123456789ABCDEF"), 6u);
        // Only the "Gray" spellings are listed.
        EXPECT_EQ(std::strstr(gColorNames[2 * i], "Grey"), nullptr);
        // Every name reads back to its own value (the first match wins, so no name repeats).
        EXPECT_STREQ(Color(gColorNames[2 * i]).ToWeb(), value);
        // Alphabetical, apart from "Lilac" at the end.
        if (i > 0 && i < count - 1)
        {
            // Compared without regard to case, and strictly less, so two neighbours may not be
            // equal either.
            EXPECT_LT(strcasecmp(gColorNames[2 * i - 2], gColorNames[2 * i]), 0);
        }
    }
    EXPECT_STREQ(Color("RebeccaPurple").ToWeb(), "#663399");
    EXPECT_STREQ(Color("Gray").ToWeb(), "#808080");
}

struct TextCase
{
    char const* text;
    float r, g, b, a;
};

TEST(ColorTest, FromTextForms)
{
    // A plain number fills red, green and blue as it stands, which is why "336699" without the
    // hash gives 336699 in each and not a web colour. A list of three gets alpha 1, a fourth
    // number sets the alpha, and a fifth is ignored. Unknown names give opaque white. Blanks
    // around a name and its case do not matter.
    const TextCase cases[] = {
        {"red", 1, 0, 0, 1},
        {" Red ", 1, 0, 0, 1},
        {"RED", 1, 0, 0, 1},
        {"Reddish", 1, 1, 1, 1},
        {"xxx", 1, 1, 1, 1},
        {"", 1, 1, 1, 1},
        {"#336699", 0.2f, 0.4f, 0.6f, 1},
        {"0x336699", 1, 1, 1, 1},  // neither a list nor a plain number: an unknown name
        {"336699", 336699, 336699, 336699, 1},
        {"0.5", 0.5f, 0.5f, 0.5f, 1},
        {"-0.5", -0.5f, -0.5f, -0.5f, 1},
        {"0.5f", 1, 1, 1, 1},  // not a plain number, not a name
        {"1,0,0", 1, 0, 0, 1},
        {"1,0,0,0.25", 1, 0, 0, 0.25f},
        {"1.0f,0.5f,0.25f", 1, 0.5f, 0.25f, 1},
        {"0.5,", 0.5f, 0.5f, 0.5f, 1},
        {"1,,2", 1, 1, 1, 1},  // an empty second field makes a grey of the first
        {"1,2,3,4,5", 1, 2, 3, 4},
        {"abc,1,2", 0, 1, 2, 1},  // unreadable numbers count as 0
        {"lilac", 200.0f / 255, 162.0f / 255, 200.0f / 255, 1},
    };
    for (TextCase const& c : cases)
    {
        SCOPED_TRACE(c.text);
        Color colour(0.1f, 0.2f, 0.3f, 0.4f);
        colour.FromText(c.text);
        ExpectColor(colour, c.r, c.g, c.b, c.a);
    }
    Color fromNull(0.1f, 0.2f, 0.3f, 0.4f);
    // Null is treated like an unknown name and gives opaque white, not an unchanged colour.
    fromNull.FromText(nullptr);
    ExpectColor(fromNull, 1, 1, 1, 1);
}

TEST(ColorTest, NumberListsOfOtherShapesLeaveTheColour)
{
    // Two numbers, or a list with its first or fourth field empty, change nothing at all. This
    // differs from an unknown name, which resets the colour to white.
    for (char const* text : {"1,0", ",1,2", "1,2,,4", ","})
    {
        SCOPED_TRACE(text);
        Color colour(0.1f, 0.2f, 0.3f, 0.4f);
        colour.FromText(text);
        ExpectColor(colour, 0.1f, 0.2f, 0.3f, 0.4f);
    }
}

TEST(ColorTest, FromWeb)
{
    // The text is read as one hexadecimal number, of which the low 24 bits count. "#F00" is
    // therefore 0x000F00: red 0x00, green 0x0F = 15, blue 0x00. Reading stops at the first
    // character that is not a digit, and text without digits gives 0, which is black.
    const TextCase cases[] = {
        {"#FFFFFFFF", 1, 1, 1, 1},  // top byte dropped, alpha 1
        {"zz", 0, 0, 0, 1},
        {"", 0, 0, 0, 1},
        {"#F00", 0, 15.0f / 255, 0, 1},  // 0x000F00, not red
        {"FF0000", 1, 0, 0, 1},
        {"0xFF0000", 1, 0, 0, 1},  // the scan accepts its own prefix
        {"#ff8000", 1, 128.0f / 255, 0, 1},
        {"##00ff00", 0, 1, 0, 1},
        {"#00FF00zz", 0, 1, 0, 1},
        {"#FFFFFFFFFFFFFFFFFFFF", 1, 1, 1, 1},  // saturates
    };
    for (TextCase const& c : cases)
    {
        SCOPED_TRACE(c.text);
        Color colour(0.1f, 0.2f, 0.3f, 0.4f);
        colour.FromWeb(c.text);
        ExpectColor(colour, c.r, c.g, c.b, c.a);
    }
    ExpectColor(WebColor("#0000FF"), 0, 0, 1, 1);
}

TEST(ColorTest, ToWebAndToString)
{
    // Channels are scaled by 255 and cut off, not rounded: 0.5 * 255 = 127.5 becomes 127, which is
    // 7F. There is no clamping either, as the low byte is simply kept.
    EXPECT_STREQ(Color(1, 0.5f, 0, 1).ToWeb(), "#FF7F00");
    EXPECT_STREQ(Color(0, 0, 0, 1).ToWeb(), "#000000");
    EXPECT_STREQ(Color(2, 0, 0, 1).ToWeb(), "#FE0000");            // 510 & 255
    EXPECT_STREQ(Color(NAN, INFINITY, -1, 1).ToWeb(), "#000001");  // -255 & 255 = 1

    // These channels are exact in binary, so the halves are true halves and show the rounding:
    // 0.25 to one decimal is 0.3 and 0.125 to two is 0.13, away from zero. Whole values are
    // written without decimals, hence the plain 1 for alpha.
    const Color c(0.5f, 0.25f, 0.125f, 1);
    EXPECT_STREQ(c.ToString(0), "1,0,0,1");
    EXPECT_STREQ(c.ToString(1), "0.5,0.3,0.1,1");
    EXPECT_STREQ(c.ToString(2), "0.500,0.250,0.125,1");  // three decimals
    EXPECT_STREQ(c.ToString(3), "0.5000,0.2500,0.1250,1");
    EXPECT_STREQ(c.ToString(5), "0.50,0.25,0.13,1");  // two decimals
    EXPECT_STREQ(c.ToString(-1), "0.50,0.25,0.13,1");
}

TEST(ColorTest, TextsIgnoreTheProcessLocale)
{
    char const* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    std::string saved = old ? old : "C";
    // The second locale is tried if the first is not installed. When both calls fail the locale
    // has not changed, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    ExpectColor(Color("0.5"), 0.5f, 0.5f, 0.5f, 1);
    ExpectColor(Color("0.25,0.5,0.75"), 0.25f, 0.5f, 0.75f, 1);
    EXPECT_STREQ(Color(0.5f, 0.25f, 0.125f, 1).ToString(2), "0.500,0.250,0.125,1");
    // The locale belongs to the whole process, so leaving it switched would affect the tests that
    // run after this one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ColorTest, XColor)
{
    // A top byte of 0 means opaque, so a plain 0xRRGGBB value can be used as it is. Other values
    // are taken as they are: 0x01 gives an alpha of 1/255 and 0x80 gives 128/255. No integer
    // therefore gives alpha 0.
    ExpectColor(XColor(0x00FF0000), 1, 0, 0, 1);
    ExpectColor(XColor(static_cast<int>(0x80FF0000u)), 1, 0, 0, 128.0f / 255);
    ExpectColor(XColor(0x01336699), 0.2f, 0.4f, 0.6f, 1.0f / 255);
    ExpectColor(XColor(-1), 1, 1, 1, 1);
    Color asColour = XColor(0x0000FF);
    ExpectColor(asColour, 0, 0, 1, 1);
}

TEST(ColorTest, MixAndInterpolate)
{
    Color c(1, 0, 0, 1);
    // Red goes from 1 a quarter of the way to 0, giving 0.75, and blue reaches 0.25. Alpha stays
    // at 1 unless the third argument is true, as in the next call, which halves the distance for
    // alpha too: 1 becomes 0.5.
    c.Mix(Color(0, 0, 1, 0), 0.25f);
    ExpectColor(c, 0.75f, 0, 0.25f, 1);
    c.Mix(Color(0, 0, 1, 0), 0.5f, true);
    ExpectColor(c, 0.375f, 0, 0.625f, 0.5f);
    Color far(0, 0, 0, 1);
    far.Mix(Color(1, 1, 1, 1), 2.0f);  // not clamped
    ExpectColor(far, 2, 2, 2, 1);

    const Color red(1, 0, 0, 1), blue(0, 0, 1, 0);
    // Unlike Mix, Interpolate returns a new colour, includes the alpha and limits the share to 0
    // to 1, so 3 gives blue itself and -1 gives red itself.
    ExpectColor(red.Interpolate(blue, 0.5f), 0.5f, 0, 0.5f, 0.5f);
    ExpectColor(red.Interpolate(blue, 3.0f), 0, 0, 1, 0);
    ExpectColor(red.Interpolate(blue, -1.0f), 1, 0, 0, 1);
}

TEST(ColorTest, BrightnessOperations)
{
    ExpectColor(Color(0.2f, 0.8f, 0, 1.5f).Pastel(0.5f), 0.5f, 1, 0.5f, 1);
    // Darken scales the channels by 1 minus the amount: 0.6 * 0.5 = 0.3. An amount of -1 doubles
    // them, and 1.2 is not capped. Lighten by 1 doubles as well but stops at 1. Alpha is kept.
    ExpectColor(Color(0.6f, 0.4f, 0.2f, 0.5f).Darken(0.5f), 0.3f, 0.2f, 0.1f, 0.5f);
    ExpectColor(Color(0.6f, 0.4f, 0.2f, 1).Darken(-1.0f), 1.2f, 0.8f, 0.4f, 1);
    ExpectColor(Color(0.6f, 0.4f, 0.2f, 1).Lighten(1.0f), 1, 0.8f, 0.4f, 1);
    // The largest channel is brought to 1 or, as here, the others follow the same factor.
    ExpectColor(Color(0.25f, 0.5f, 0.125f, 0.7f).Maximize(), 0.5f, 1, 0.25f, 0.7f);
    ExpectColor(Color(0, 0.5f, 0, 1).Maximize(), 0, 1, 0, 1);
    ExpectColor(Color(0, 0, 0, 0.5f).Maximize(), 0, 0, 0, 0.5f);

    // The weights add up to 1, so a grey keeps its brightness; pure red comes out as 0.3086 in the
    // three channels. The alpha of 2 in the next line is capped at 1.
    const float lum = 0.3086f * 1 + 0.6094f * 0 + 0.082f * 0;
    ExpectColor(Color(1, 0, 0, 2).Desaturate(1.0f), lum, lum, lum, 1);
    ExpectColor(Color(1, 0, 0, 1).Desaturate(0.0f), 1, 0, 0, 1);
}

TEST(ColorTest, HSV)
{
    // HSV values reuse the channels: hue in degrees in r, saturation in g and value in b, with
    // alpha untouched. Black gets the hue -1, while a grey gets 0.
    Color black(0, 0, 0, 0.5f);
    black.RGBToHSV();
    ExpectColor(black, -1, 0, 0, 0.5f);
    Color grey(0.5f, 0.5f, 0.5f, 1);
    grey.RGBToHSV();
    ExpectColor(grey, 0, 0, 0.5f, 1);
    Color green(0, 1, 0, 1);
    green.RGBToHSV();
    ExpectColor(green, 120, 1, 1, 1);
    // Red is the largest channel, so the hue is 60 * (0 - 0.5) / 1 = -30, and adding 360 brings it
    // to 330.
    Color magenta(1, 0, 0.5f, 1);
    magenta.RGBToHSV();
    ExpectColor(magenta, 330, 1, 1, 1);

    Color back(120, 1, 1, 1);
    back.HSVToRGB();
    ExpectColor(back, 0, 1, 0, 1);
    Color grey2(200, 0, 0.25f, 1);
    grey2.HSVToRGB();
    ExpectColor(grey2, 0.25f, 0.25f, 0.25f, 1);

    // Every sector, 360 and a negative hue (both take the last case), round trips.
    const float hues[] = {30, 90, 150, 210, 270, 330};
    // One hue from the middle of each 60 degree sector goes to RGB and back. The tolerances are
    // wider than float equality because two conversions add up their rounding.
    for (float h : hues)
    {
        Color c(h, 0.5f, 0.8f, 1);
        c.HSVToRGB();
        c.RGBToHSV();
        EXPECT_NEAR(c.r, h, 1e-3f);
        EXPECT_NEAR(c.g, 0.5f, 1e-5f);
        EXPECT_NEAR(c.b, 0.8f, 1e-6f);
    }
    Color full(360, 1, 1, 1);
    full.HSVToRGB();
    ExpectColor(full, 1, 0, 1, 1);  // sector 6: (v, p, q) with f = 0
    Color negative(-30, 1, 1, 1);
    negative.HSVToRGB();
    EXPECT_FLOAT_EQ(negative.r, 1);
    Color nan(NAN, 1, 1, 1);
    nan.HSVToRGB();  // no sector: the last case, and no undefined conversion
    EXPECT_FLOAT_EQ(nan.r, 1);
}

TEST(ColorTest, Palettes)
{
    const float spectrum[10][3] = {{1, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}, {0.5f, 1, 0}, {0, 1, 0},
                                   {0, 1, 1}, {0, 0.5f, 1}, {0, 0, 1}, {0.5f, 0, 1}, {1, 0, 1}};
    for (int i = 0; i < 10; ++i)
    {
        ExpectColor(Color::GetSpectrum(i), spectrum[i][0], spectrum[i][1], spectrum[i][2], 1);
        // Swatches 20 to 29 are the same ten colours as the spectrum.
        ExpectColor(GetColorSwatch(i + 20), spectrum[i][0], spectrum[i][1], spectrum[i][2], 1);
    }
    // The remainder keeps the sign in C++: -3 % 10 is -3, which matches no entry and gives white,
    // while -10 % 10 is 0 and gives red. 13 wraps to entry 3.
    ExpectColor(Color::GetSpectrum(-3), 1, 1, 1, 1);
    ExpectColor(Color::GetSpectrum(-10), 1, 0, 0, 1);  // remainder 0
    ExpectColor(Color::GetSpectrum(13), 0.5f, 1, 0, 1);

    Color c(0.1f, 0.2f, 0.3f, 0.4f);
    // The member form leaves the colour as it was for an index without an entry, where GetSpectrum
    // gives white. Otherwise it changes the object as well as returning the colour, as the check
    // of c shows.
    ExpectColor(c.Spectrum(-3), 0.1f, 0.2f, 0.3f, 0.4f);
    ExpectColor(c.Spectrum(7), 0, 0, 1, 1);
    ExpectColor(c, 0, 0, 1, 1);

    const float primary[7][3] = {{1, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 1, 1}, {0, 0, 1},    {1, 0, 1}};
    for (int i = 0; i < 7; ++i)
    {
        Color p(0, 0, 0, 0);
        p.Primary(i);
        ExpectColor(p, primary[i][0], primary[i][1], primary[i][2], 1);
    }
    // Primary does not wrap round: an index outside 0 to 6 gives opaque white.
    for (int i : {7, -1})
    {
        Color p(0, 0, 0, 0);
        p.Primary(i);
        ExpectColor(p, 1, 1, 1, 1);
    }
}

TEST(ColorTest, RandomColorDrawsFromGRandom)
{
    gRandom.Seed(99);
    // The copy has the same state as gRandom and so yields the same numbers. The colours stay in
    // step as long as RandomColor takes one Get(100) per call; an additional draw would shift the
    // sequences apart.
    ZarnRandom copy = gRandom;
    for (int i = 0; i < 20; ++i)
    {
        const Color expected = Color::GetSpectrum(copy.Get(100) % 10);
        const Color got = RandomColor();
        ExpectColor(got, expected.r, expected.g, expected.b, 1);
    }
}

}  // namespace
