/*
 * Turns points and vectors into text, wraps, randomises and reflects them, and moves them through
 * an IOBuffer. Text is formatted into a temporary, then copied into a shared discardable String,
 * so callers get a pointer to use soon, not to keep. Each Read takes the fields in the order its
 * Write put them, with no tag or count between, so the two must change together.
 */
#include "engine/zarn_point.h"

#include <cmath>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "engine/zarn_string.h"

namespace
{

template <class... Args>
char* Discardable(char const* format, Args const&... args)
{
    return DiscardableText(Sprintf(format, args...));
}

// Positive modulo of v by m: in 0 up to but excluding m for m > 0.
float PositiveMod(float v, float m)
{
    float r = std::fmod(std::fabs(v), m);
    if (v < 0.0f)
    {
        // Mirrors the remainder of a negative value: -30 by 360 leaves 30, then 330. An exact
        // multiple leaves 0 and so gives m itself, as can a tiny remainder through rounding; both
        // become 0 to keep m excluded.
        r = m - r;
        if (r >= m) r = 0.0f;
    }
    return r;
}

// One coordinate of a random fill: k of 0..R evenly spread over -range..+range.
float RandomCoordinate(float range)
{
    return gRand->Fraction() * (range + range) - range;
}

}  // namespace

char* DiscardableText(String const& text)
{
    // The copy lets the characters outlive the temporary that Sprintf returned; the pointer holds
    // only until this String is handed out again.
    String& s = GetDiscardableString();
    s = text;
    return s.c();
}

// --- ZarnPoint ---

char* ZarnPoint::ToString(int precision) const
{
    switch (precision)
    {
    case 0: return Discardable("%.0f , %.0f", x, y);
    case 1: return Discardable("%.1f , %.1f", x, y);
    case 2:
    case 3: return Discardable("%.2f , %.2f", x, y);
    default: return Discardable("%.4f , %.4f", x, y);
    }
}

ZarnPoint ZarnPoint::RMod(float m) const
{
    return {PositiveMod(x, m), PositiveMod(y, m)};
}

ZarnPoint ZarnPoint::RMod(ZarnPoint m) const
{
    return {PositiveMod(x, m.x), PositiveMod(y, m.y)};
}

ZarnPoint& ZarnPoint::Randomize(float range, bool normalize)
{
    // A range of 0 or less draws no random numbers: -3 sets both coordinates to 3. Otherwise x is
    // drawn before y, an order that a repeatable random sequence depends on.
    if (range <= 0.0f)
    {
        x = -range;
        y = -range;
    }
    else
    {
        x = RandomCoordinate(range);
        y = RandomCoordinate(range);
    }
    if (normalize) Normalize();
    return *this;
}

void ZarnPoint::Write(IOBuffer& buffer) const
{
    buffer.WriteFloat(x);
    buffer.WriteFloat(y);
}

void ZarnPoint::Read(IOBuffer& buffer)
{
    x = buffer.ReadFloat();
    y = buffer.ReadFloat();
}

// --- IPoint ---

char* IPoint::ToString(int) const
{
    return Discardable("%d,%d", x, y);
}

// --- Vector ---

char* Vector::ToString(int precision) const
{
    switch (precision)
    {
    case 0: return Discardable("%.0f,%.0f,%.0f", x, y, z);
    case 1: return Discardable("%.1f,%.1f,%.1f", x, y, z);
    case 2: return Discardable("%.2f,%.2f,%.2f", x, y, z);
    case 3: return Discardable("%.2f,%.2f,%.3f", x, y, z);
    default: return Discardable("%f,%f,%f", x, y, z);
    }
}

Vector& Vector::Randomize(float range, bool normalize)
{
    if (range <= 0.0f)
    {
        x = -range;
        y = -range;
        z = -range;
    }
    else
    {
        x = RandomCoordinate(range);
        y = RandomCoordinate(range);
        z = RandomCoordinate(range);
    }
    if (normalize) Normalize();
    return *this;
}

Vector Vector::MajorAxis() const
{
    float ax = std::fabs(x);
    float ay = std::fabs(y);
    float az = std::fabs(z);
    // Ties go to x, then y, because the tests run in that order: (2, -2, 1) picks x. Every test
    // compares all three sizes, so a NaN in one coordinate fails them all and the vector returns
    // unchanged.
    if (ax >= ay && ax >= az) return {Sign(x), 0.0f, 0.0f};
    if (ay >= ax && ay >= az) return {0.0f, Sign(y), 0.0f};
    if (az >= ax && az >= ay) return {0.0f, 0.0f, Sign(z)};
    return *this;
}

Vector Vector::Bounce(Vector const& n) const
{
    // Expects a unit n, whose sign does not matter: (1, -1, 0) against (0, 1, 0) has dot -1, so f
    // is 2 and the result is (1, 1, 0).
    float f = ((x * n.x + y * n.y) + z * n.z) * -2.0f;
    return {f * n.x + x, f * n.y + y, f * n.z + z};
}

void Vector::Write(IOBuffer& buffer) const
{
    buffer.WriteFloat(x);
    buffer.WriteFloat(y);
    buffer.WriteFloat(z);
}

void Vector::Read(IOBuffer& buffer)
{
    x = buffer.ReadFloat();
    y = buffer.ReadFloat();
    z = buffer.ReadFloat();
}

// --- VectorW ---

char* VectorW::ToString(int precision) const
{
    switch (precision)
    {
    case 0: return Discardable("%.0f,%.0f,%.0f,%.0f", x, y, z, w);
    case 1: return Discardable("%.1f,%.1f,%.1f,%.1f", x, y, z, w);
    case 2: return Discardable("%.2f,%.2f,%.2f,%.2f", x, y, z, w);
    case 3: return Discardable("%.2f,%.2f,%.3f,%.3f", x, y, z, w);
    default: return Discardable("%f,%f,%f,%f", x, y, z, w);
    }
}

// --- IVector ---

char* IVector::ToString() const
{
    return Discardable("%d,%d,%d", x, y, z);
}

void IVector::Write(IOBuffer& buffer) const
{
    buffer.WriteInt(x);
    buffer.WriteInt(y);
    buffer.WriteInt(z);
}

void IVector::Read(IOBuffer& buffer)
{
    x = buffer.ReadInt();
    y = buffer.ReadInt();
    z = buffer.ReadInt();
}

// --- DVector ---

void DVector::Write(IOBuffer& buffer) const
{
    // Passed as doubles, so the coordinates are not narrowed to float on the way.
    buffer.WriteDouble(x);
    buffer.WriteDouble(y);
    buffer.WriteDouble(z);
}

void DVector::Read(IOBuffer& buffer)
{
    x = buffer.ReadDouble();
    y = buffer.ReadDouble();
    z = buffer.ReadDouble();
}
