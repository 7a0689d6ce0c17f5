// Points and vectors: the engine's small geometric value types.
//
//   ZarnPoint {float x, y}            every screen and world position
//   IPoint    {int32 x, y}            a grid cell or pixel position
//   Vector    {float x, y, z}         3D direction or position (matrix, 3D helpers)
//   VectorW   {float x, y, z, w}      homogeneous vector
//   IVector   {int32 x, y, z}         integer 3D position
//   DVector   {double x, y, z}        double-precision 3D vector
//
// All are plain values with exactly these members in this order (no padding, no virtual
// operations) and read as zero when default-constructed.
//
// The inline arithmetic is single precision, one operation per component, evaluated in the
// order written: the simulation replays bit-identically only when every caller computes its
// sums and products in a fixed order, so compound formulas (dot products, lengths) spell their
// summation order out here and nowhere else is anything fused or reassociated. Lengths use the
// correctly rounded sqrtf of the platform. A vector is normalised by multiplying it with
// 1 / length when the length is above 0; the zero vector stays zero.
//
// ToString results point into a discardable String of the engine's ring (GetDiscardableString)
// and stay valid until ten more discardable Strings have been handed out; main thread only.
#pragma once

#include <cmath>
#include <cstdint>

class IOBuffer;
class String;
struct IPoint;
struct Vector;

// Puts the text into the next discardable String of the ring and returns that String's text:
// the common end of the geometry types' ToString.
char* DiscardableText(String const& text);

// ---------------------------------------------------------------------------------------------
// ZarnPoint
// ---------------------------------------------------------------------------------------------
struct ZarnPoint
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr ZarnPoint() = default;
    constexpr ZarnPoint(float px, float py) : x(px), y(py) {}
    // x and y of the vector; z is dropped.
    ZarnPoint(Vector const& v);
    // Each coordinate converted to float.
    ZarnPoint(IPoint const& p);
    // Takes x and y of the vector.
    ZarnPoint& operator=(Vector const& v);

    // Text form; the precision selects the format (see zarn_point.cpp): 0, 1 and 2 give that
    // many decimals, 3 gives two, any other value (negative ones too) four.
    char* ToString(int precision = 2) const;

    // The positive modulo of each coordinate: in 0 up to but excluding m for m > 0, so -1
    // modulo 10 is 9 and -10 modulo 10 is 0.
    ZarnPoint RMod(float m) const;
    ZarnPoint RMod(ZarnPoint m) const;

    // Fills the point from gRandom with values evenly spaced over -range .. +range (x first);
    // range <= 0 sets every coordinate to -range and draws nothing. Normalises afterwards when
    // asked. Returns the point.
    ZarnPoint& Randomize(float range, bool normalize);

    // Two 32-bit floats, x then y.
    void Write(IOBuffer& buffer) const;
    void Read(IOBuffer& buffer);

    // --- Inline arithmetic ---
    constexpr ZarnPoint operator+(ZarnPoint const& o) const { return {x + o.x, y + o.y}; }
    constexpr ZarnPoint operator-(ZarnPoint const& o) const { return {x - o.x, y - o.y}; }
    constexpr ZarnPoint operator*(ZarnPoint const& o) const { return {x * o.x, y * o.y}; }
    constexpr ZarnPoint operator/(ZarnPoint const& o) const { return {x / o.x, y / o.y}; }
    constexpr ZarnPoint operator*(float f) const { return {x * f, y * f}; }
    constexpr ZarnPoint operator/(float f) const { return {x / f, y / f}; }
    constexpr ZarnPoint operator-() const { return {-x, -y}; }

    ZarnPoint& operator+=(ZarnPoint const& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    ZarnPoint& operator-=(ZarnPoint const& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    ZarnPoint& operator*=(ZarnPoint const& o)
    {
        x *= o.x;
        y *= o.y;
        return *this;
    }
    ZarnPoint& operator/=(ZarnPoint const& o)
    {
        x /= o.x;
        y /= o.y;
        return *this;
    }
    ZarnPoint& operator*=(float f)
    {
        x *= f;
        y *= f;
        return *this;
    }
    ZarnPoint& operator/=(float f)
    {
        x /= f;
        y /= f;
        return *this;
    }

    // Exact comparison of both coordinates.
    constexpr bool operator==(ZarnPoint const& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(ZarnPoint const& o) const { return !(*this == o); }

    // x·o.x + y·o.y
    constexpr float Dot(ZarnPoint const& o) const { return x * o.x + y * o.y; }
    // The z of the cross product of the two as 3D vectors: x * o.y - y * o.x.
    constexpr float Cross(ZarnPoint const& o) const { return x * o.y - y * o.x; }
    // x·x + y·y
    constexpr float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Multiplies by 1 / length when the length is above 0; returns the point.
    ZarnPoint& Normalize()
    {
        float len = Length();
        if (len > 0.0f) *this *= 1.0f / len;
        return *this;
    }
    ZarnPoint GetNormal() const
    {
        ZarnPoint p = *this;
        return p.Normalize();
    }
};

constexpr ZarnPoint operator*(float f, ZarnPoint const& p)
{
    return {f * p.x, f * p.y};
}

// ---------------------------------------------------------------------------------------------
// IPoint
// ---------------------------------------------------------------------------------------------
struct IPoint
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr IPoint() = default;
    constexpr IPoint(int32_t px, int32_t py) : x(px), y(py) {}

    // Always "x,y"; the precision is accepted for symmetry with the float types and ignored.
    char* ToString(int precision = 0) const;

    constexpr IPoint operator+(IPoint const& o) const { return {x + o.x, y + o.y}; }
    constexpr IPoint operator-(IPoint const& o) const { return {x - o.x, y - o.y}; }
    constexpr IPoint operator*(int32_t f) const { return {x * f, y * f}; }
    constexpr IPoint operator-() const { return {-x, -y}; }
    IPoint& operator+=(IPoint const& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    IPoint& operator-=(IPoint const& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(IPoint const& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(IPoint const& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// Vector
// ---------------------------------------------------------------------------------------------
struct Vector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector() = default;
    constexpr Vector(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
    // The point's x and y with the given z.
    constexpr explicit Vector(ZarnPoint const& p, float vz = 0.0f) : x(p.x), y(p.y), z(vz) {}

    // Text form; the precision selects the format (see zarn_point.cpp): 0, 1 and 2 give that
    // many decimals, 3 gives two for x and y and three for z, any other value six.
    char* ToString(int precision = 2) const;

    // As ZarnPoint::Randomize, for x, y and z in that order.
    Vector& Randomize(float range, bool normalize);

    // The signed unit axis of the component of largest magnitude, ties going to x before y
    // before z; the zero vector gives (0, 0, 0), a vector with a NaN that wins no comparison
    // gives a copy of itself.
    Vector MajorAxis() const;

    // The reflection across the plane through the origin with unit normal n.
    Vector Bounce(Vector const& n) const;

    // Spherical interpolation of two directions; built on the matrix rotations and defined with
    // them (zarn_matrix.cpp).
    Vector Slerp(Vector to, float t);

    // Three 32-bit floats, x, y, z.
    void Write(IOBuffer& buffer) const;
    void Read(IOBuffer& buffer);

    // --- Inline arithmetic ---
    constexpr Vector operator+(Vector const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector operator-(Vector const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector operator*(Vector const& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vector operator/(Vector const& o) const { return {x / o.x, y / o.y, z / o.z}; }
    constexpr Vector operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Vector operator/(float f) const { return {x / f, y / f, z / f}; }
    constexpr Vector operator-() const { return {-x, -y, -z}; }

    Vector& operator+=(Vector const& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector& operator-=(Vector const& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector& operator*=(Vector const& o)
    {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    Vector& operator/=(Vector const& o)
    {
        x /= o.x;
        y /= o.y;
        z /= o.z;
        return *this;
    }
    Vector& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    Vector& operator/=(float f)
    {
        x /= f;
        y /= f;
        z /= f;
        return *this;
    }

    constexpr bool operator==(Vector const& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(Vector const& o) const { return !(*this == o); }

    // (x·o.x + y·o.y) + z·o.z
    constexpr float Dot(Vector const& o) const { return (x * o.x + y * o.y) + z * o.z; }
    // (x·x + y·y) + z·z
    constexpr float LengthSquared() const { return (x * x + y * y) + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Multiplies by 1 / length when the length is above 0; returns the vector.
    Vector& Normalize()
    {
        float len = Length();
        if (len > 0.0f) *this *= 1.0f / len;
        return *this;
    }
    Vector GetNormal() const
    {
        Vector v = *this;
        return v.Normalize();
    }
};

constexpr Vector operator*(float f, Vector const& v)
{
    return {f * v.x, f * v.y, f * v.z};
}

inline ZarnPoint::ZarnPoint(Vector const& v) : x(v.x), y(v.y) {}
inline ZarnPoint::ZarnPoint(IPoint const& p)
    : x(static_cast<float>(p.x)), y(static_cast<float>(p.y))
{
}
inline ZarnPoint& ZarnPoint::operator=(Vector const& v)
{
    x = v.x;
    y = v.y;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// VectorW
// ---------------------------------------------------------------------------------------------
struct VectorW
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr VectorW() = default;
    constexpr VectorW(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
    constexpr explicit VectorW(Vector const& v, float vw = 1.0f) : x(v.x), y(v.y), z(v.z), w(vw) {}

    // Text form; 0, 1 and 2 give that many decimals, 3 gives two for x and y and three for z
    // and w, any other value six.
    char* ToString(int precision = 2) const;

    constexpr bool operator==(VectorW const& o) const
    {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    constexpr bool operator!=(VectorW const& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// IVector
// ---------------------------------------------------------------------------------------------
struct IVector
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    constexpr IVector() = default;
    constexpr IVector(int32_t vx, int32_t vy, int32_t vz) : x(vx), y(vy), z(vz) {}

    // "x,y,z"
    char* ToString() const;

    // Three int32, x, y, z.
    void Write(IOBuffer& buffer) const;
    void Read(IOBuffer& buffer);

    constexpr IVector operator+(IVector const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr IVector operator-(IVector const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr bool operator==(IVector const& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(IVector const& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// DVector
// ---------------------------------------------------------------------------------------------
struct DVector
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr DVector() = default;
    constexpr DVector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

    // Three 64-bit doubles, x, y, z.
    void Write(IOBuffer& buffer) const;
    void Read(IOBuffer& buffer);

    constexpr DVector operator+(DVector const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr DVector operator-(DVector const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr DVector operator*(double f) const { return {x * f, y * f, z * f}; }
    constexpr double Dot(DVector const& o) const { return (x * o.x + y * o.y) + z * o.z; }
    constexpr bool operator==(DVector const& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(DVector const& o) const { return !(*this == o); }
};

static_assert(sizeof(ZarnPoint) == 8 && sizeof(IPoint) == 8, "points are two 32-bit fields");
static_assert(sizeof(Vector) == 12 && sizeof(IVector) == 12, "vectors are three 32-bit fields");
static_assert(sizeof(VectorW) == 16 && sizeof(DVector) == 24, "VectorW and DVector layouts");
