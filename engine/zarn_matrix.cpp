/*
 * Builds, combines, inverts, blends and applies 4 by 4 float matrices that act on row vectors,
 * with the translation in row 3. The rotate, scale and skew calls append a factor on the right
 * through Multiply, so the one called first acts first on a point, and they return the matrix
 * itself for chaining. The builders overwrite entries instead of appending. Coordinates meet the
 * entries in Transform3, Transform2 and Rotate3, and the Process calls differ in element type and
 * in whether z, w or normals take part. VectorToVectorMatrix and GetInterpolate hand out a
 * reference to a static matrix that their next call overwrites.
 */
#include "engine/zarn_matrix.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/cr_trig.h"
#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_math.h"
#include "engine/zarn_plane.h"
#include "engine/zarn_string.h"

namespace
{

// 2^-20, the tolerance of the "already parallel" tests.
constexpr float kMatrixEpsilon = 9.5367431640625e-07f;

// The platform's single-precision functions, always called at run time. The compiler would
// otherwise evaluate calls with constant arguments itself (with its own, exactly rounded
// arithmetic), and the same angle could then give different bits depending on how the call was
// inlined. A call through a volatile pointer cannot be resolved at build time by any compiler:
// the pointer has to be read when the call runs.
using FloatFunction = float (*)(float);
FloatFunction volatile gPlatformTan = static_cast<FloatFunction>(tanf);
FloatFunction volatile gPlatformAcos = static_cast<FloatFunction>(acosf);
FloatFunction volatile gPlatformSin = static_cast<FloatFunction>(sinf);

float PlatformTan(float x)
{
    return gPlatformTan(x);
}
float PlatformAcos(float x)
{
    return gPlatformAcos(x);
}
float PlatformSin(float x)
{
    return gPlatformSin(x);
}

// (a.y·b.z - a.z·b.y, a.z·b.x - a.x·b.z, a.x·b.y - a.y·b.x)
Vector Cross(Vector const& a, Vector const& b)
{
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A vector perpendicular to v (unit length unless v is zero).
Vector Perpendicular(Vector const& v)
{
    if (v.Dot(v) == 0.0f) return Vector(0.0f, 0.0f, 0.0f);
    // A component below 1e-4 counts as zero, so the axis returned is perpendicular only up to that
    // size. The z test also guards the division by v.z further down.
    if (std::fabs(v.x) < 1e-4f) return Vector(1.0f, 0.0f, 0.0f);
    if (std::fabs(v.y) < 1e-4f) return Vector(0.0f, 1.0f, 0.0f);
    if (std::fabs(v.z) < 1e-4f) return Vector(0.0f, 0.0f, 1.0f);
    // Solves v · (1, 1, t) = 0 for t, then scales to unit length. For v = (1, 2, 3), t = -1 and
    // the result is (1, 1, -1) / sqrt(3), whose dot product with v is 0.
    float t = -(v.y + v.x) / v.z;
    float n = 1.0f / std::sqrt(t * t + 2.0f);
    return Vector(n, n, t * n);
}

// The angle in degrees between two unit directions, from the platform's acosf (multiply first).
float AngleBetween(Vector const& u, Vector const& v)
{
    // The result lies between 0 and 180 and carries no turning sense; that comes from the axis it
    // is paired with. Both inputs must be unit length, because acosf gives NaN for a dot product
    // beyond 1 in size.
    return (PlatformAcos(u.Dot(v)) * 180.0f) / kEnginePi;
}

// The identity with the entries of an axis rotation by a degrees filled in by set(c, s).
template <class Fill>
Matrix AxisFactor(float a, Fill fill)
{
    // The angle is negated here, and the fill functions place s with signs to match. For a = 90, r
    // is -pi/2, so c is about 0 and s is -1. Changing the sign here alone would reverse the three
    // axis rotations.
    float r = (kEnginePi * -a) / 180.0f;
    float c = cr_cosf(r);
    float s = cr_sinf(r);
    Matrix f;
    fill(f.mData.m, c, s);
    return f;
}

// The identity with k = -tanf(a in radians) at [row][column].
Matrix SkewFactor(float a, int row, int column)
{
    // The tangent is negated, so a = 45 gives k = -1. The entry at [row][column] adds k times the
    // input coordinate "row" to the output coordinate "column".
    float k = -PlatformTan((a * kEnginePi) / 180.0f);
    Matrix f;
    f.mData.m[row][column] = k;
    return f;
}

// Row vector (x, y, z, 1) through the upper three columns.
inline void Transform3(float const (&m)[4][4], float x, float y, float z, float& ox, float& oy,
                       float& oz)
{
    // The inputs are passed by value, so the outputs may refer to the same storage as the source
    // point: writing ox does not disturb the x used for oy and oz. The in-place ProcessPoints
    // forms depend on this.
    ox = ((x * m[0][0] + y * m[1][0]) + z * m[2][0]) + m[3][0];
    oy = ((x * m[0][1] + y * m[1][1]) + z * m[2][1]) + m[3][1];
    oz = ((x * m[0][2] + y * m[1][2]) + z * m[2][2]) + m[3][2];
}

// Direction (x, y, z, 0) through the upper 3 by 3.
inline void Rotate3(float const (&m)[4][4], float x, float y, float z, float& ox, float& oy,
                    float& oz)
{
    ox = (x * m[0][0] + y * m[1][0]) + z * m[2][0];
    oy = (x * m[0][1] + y * m[1][1]) + z * m[2][1];
    oz = (x * m[0][2] + y * m[1][2]) + z * m[2][2];
}

// The flat form of Transform3: z counts as 0 and no z is produced, so row 2 and column 2 have no
// influence.
inline void Transform2(float const (&m)[4][4], float x, float y, float& ox, float& oy)
{
    ox = (x * m[0][0] + y * m[1][0]) + m[3][0];
    oy = (x * m[0][1] + y * m[1][1]) + m[3][1];
}

// The upper 3 by 3 from a quaternion; the projective column and row 3 are left alone.
void RotationFromQuaternion(float (&m)[4][4], Quaternion const& q)
{
    // The formulas hold for a unit quaternion; another length distorts the block. With w = z =
    // sqrt(0.5), m[0][1] is -1 and a row vector along x turns to -y, the opposite sense to
    // RotateZ(90). ToQuaternion reads entries with the same signs, so the two must change
    // together.
    float w = q.w, x = q.x, y = q.y, z = q.z;
    m[0][0] = 1.0f - (y * y + z * z) * 2.0f;
    m[0][1] = (x * y - w * z) * 2.0f;
    m[0][2] = (w * y + z * x) * 2.0f;
    m[1][0] = (y * x + w * z) * 2.0f;
    m[1][1] = 1.0f - (z * z + x * x) * 2.0f;
    m[1][2] = (y * z - x * w) * 2.0f;
    m[2][0] = (z * x - w * y) * 2.0f;
    m[2][1] = (y * z + x * w) * 2.0f;
    m[2][2] = 1.0f - (y * y + x * x) * 2.0f;
}

// The six 2 by 2 minors of rows 0 and 1 (s) and of rows 2 and 3 (c); the determinant and the
// adjugate are built from them (Laplace expansion along the first two rows).
struct Minors
{
    // Both arrays are indexed by column pair in the order 01, 02, 03, 12, 13, 23. Entry i of one
    // and entry 5 - i of the other therefore cover complementary columns, which is how
    // DeterminantOf pairs them.
    float s[6];
    float c[6];
};

Minors GetMinors(float const (&m)[4][4])
{
    Minors r;
    r.s[0] = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    r.s[1] = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    r.s[2] = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    r.s[3] = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    r.s[4] = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    r.s[5] = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    r.c[5] = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    r.c[4] = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    r.c[3] = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    r.c[2] = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    r.c[1] = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    r.c[0] = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    return r;
}

// Each product joins a minor of the upper rows with the one on the remaining two columns below.
// The signs +, -, +, +, -, + follow from the column pairs, so reordering the arrays in Minors
// would break this sum and Invert.
float DeterminantOf(Minors const& n)
{
    return ((((n.s[0] * n.c[5] - n.s[1] * n.c[4]) + n.s[2] * n.c[3]) + n.s[3] * n.c[2]) -
            n.s[4] * n.c[1]) +
           n.s[5] * n.c[0];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and products
// ---------------------------------------------------------------------------------------------

Matrix& Matrix::Reset()
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) mData.m[i][j] = (i == j) ? 1.0f : 0.0f;
    return *this;
}

// Replaces this matrix with this × other, so for row vectors other acts after what is already
// here. The other matrix is only read, and it must not be null.
Matrix& Matrix::Multiply(Matrix* other)
{
    // The left operand is copied before the result overwrites it. Reading the right operand
    // from the copy too when it is this matrix makes squaring in place correct.
    MatrixData a = mData;
    float const(&o)[4][4] = (other == this) ? a.m : other->mData.m;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            mData.m[i][j] = ((a.m[i][0] * o[0][j] + a.m[i][1] * o[1][j]) + a.m[i][2] * o[2][j]) +
                            a.m[i][3] * o[3][j];
    return *this;
}

Matrix& Matrix::Subtract(Matrix* other)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) mData.m[i][j] -= other->mData.m[i][j];
    return *this;
}

// Being appended, the scale also acts on a translation already present: with m[3][0] = 5, Scale(2,
// 1, 1) leaves 10 there. A factor of 0 flattens that axis and makes the matrix singular.
Matrix& Matrix::Scale(float sx, float sy, float sz)
{
    Matrix f;
    f.mData.m[0][0] = sx;
    f.mData.m[1][1] = sy;
    f.mData.m[2][2] = sz;
    return Multiply(&f);
}

// The factor entries are written for r = (pi × -a) / 180, so with c = cos r and s = sin r the
// blocks below equal the usual rotation by +a for row vectors.
Matrix& Matrix::RotateX(float a)
{
    // Only the y and z block is written; the rest of the factor stays identity. RotateX(90) takes
    // the y axis to z.
    Matrix f = AxisFactor(a, [](float(&m)[4][4], float c, float s) {
        m[1][1] = c;
        m[1][2] = -s;
        m[2][1] = s;
        m[2][2] = c;
    });
    return Multiply(&f);
}

Matrix& Matrix::RotateY(float a)
{
    // The signs of s are swapped compared with the X and Z factors because the cyclic order runs
    // from z to x. RotateY(90) takes the z axis to x.
    Matrix f = AxisFactor(a, [](float(&m)[4][4], float c, float s) {
        m[0][0] = c;
        m[0][2] = s;
        m[2][0] = -s;
        m[2][2] = c;
    });
    return Multiply(&f);
}

Matrix& Matrix::RotateZ(float a)
{
    // RotateZ(90) has s = -1, so row 0 becomes (0, 1) and the x axis goes to y.
    Matrix f = AxisFactor(a, [](float(&m)[4][4], float c, float s) {
        m[0][0] = c;
        m[0][1] = -s;
        m[1][0] = s;
        m[1][1] = c;
    });
    return Multiply(&f);
}

// Applies the turns about the fixed axes x, then y, then z, on top of the existing transform.
// Another order gives another orientation unless at most one angle is nonzero.
Matrix& Matrix::RotateXYZ(float ax, float ay, float az)
{
    RotateX(ax);
    RotateY(ay);
    return RotateZ(az);
}

Matrix& Matrix::RotateAroundAxis3D(Vector axis, float a)
{
    // The factor's formula needs a unit axis, so callers may pass an axis of other lengths, such
    // as the raw cross products in VectorToVector.
    axis.Normalize();
    float x = axis.x, y = axis.y, z = axis.z;
    // Through b = 180 - a: cos b = -cos a and sin b = sin a, which makes the factor below the
    // right-handed rotation by a for row vectors.
    float b = 180.0f - a;
    float s = cr_sinf((kEnginePi * b) / 180.0f);
    float c = cr_cosf((b * kEnginePi) / 180.0f);
    // Since c is -cos a, o is 1 - cos a and each "- c" on the diagonal adds cos a. For the z axis
    // and a = 90, c is about 0, s and o are 1, and m[0][1] = 1: x turns to y.
    float o = 1.0f + c;

    Matrix f;
    float(&m)[4][4] = f.mData.m;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m[i][j] = 0.0f;
    m[0][0] = x * (o * x) - c;
    m[0][1] = x * (o * y) + s * z;
    m[0][2] = x * (o * z) - s * y;
    m[1][0] = (o * x) * y - s * z;
    m[1][1] = (o * y) * y - c;
    m[1][2] = y * (o * z) + s * x;
    m[2][0] = (o * x) * z + s * y;
    m[2][1] = z * (o * y) - s * x;
    m[2][2] = z * (o * z) - c;
    m[3][3] = 1.0f;
    return Multiply(&f);
}

// Slants x by y: SkewX(45) moves (0, 1) to (-1, 1). The other skews differ only in the entry they
// fill, whose row is the coordinate read and whose column is the one shifted.
Matrix& Matrix::SkewX(float a)
{
    Matrix f = SkewFactor(a, 1, 0);
    return Multiply(&f);
}

Matrix& Matrix::SkewY(float a)
{
    Matrix f = SkewFactor(a, 0, 1);
    return Multiply(&f);
}

// Shifts z in proportion to x, while SkewZX shifts x in proportion to z.
Matrix& Matrix::SkewXZ(float a)
{
    Matrix f = SkewFactor(a, 0, 2);
    return Multiply(&f);
}

Matrix& Matrix::SkewZX(float a)
{
    Matrix f = SkewFactor(a, 2, 0);
    return Multiply(&f);
}

Matrix& Matrix::SkewZY(float a)
{
    Matrix f = SkewFactor(a, 2, 1);
    return Multiply(&f);
}

// Appends the shortest rotation that carries from onto to. With normalize false both must already
// be unit length, since their dot product is compared with 1 and then used as a cosine.
Matrix& Matrix::VectorToVector(Vector from, Vector to, bool normalize)
{
    if (normalize)
    {
        from.Normalize();
        to.Normalize();
    }
    float d = from.Dot(to);
    // Near-parallel vectors have a cross product close to zero, which gives no dependable axis.
    // This test also keeps dot products at or beyond 1 in size away from the acosf call at the
    // end.
    if (std::fabs(d) >= 1.0f - kMatrixEpsilon)
    {
        // The directions agree within the tolerance, so nothing is appended.
        if (d > 0.0f) return *this;
        // Opposite directions: no single axis is defined, so turn through a perpendicular.
        Vector p = Perpendicular(to);
        // Two turns of about 90 degrees, from to p and p to to, replace the single half turn. Each
        // has a well-defined cross product as its axis, and the first must be appended first.
        RotateAroundAxis3D(Cross(from, p), AngleBetween(from, p));
        return RotateAroundAxis3D(Cross(p, to), AngleBetween(p, to));
    }
    return RotateAroundAxis3D(Cross(from, to), AngleBetween(from, to));
}

Matrix& Matrix::VectorToVector(Vector from, Vector to, Vector reference)
{
    from.Normalize();
    to.Normalize();
    float d = from.Dot(to);
    if (std::fabs(d) >= 1.0f - kMatrixEpsilon)
    {
        if (d >= 0.0f) return *this;
        // A half turn about an axis perpendicular to from carries it to its opposite, so one
        // rotation is enough here.
        Vector p = Perpendicular(from);
        if (reference.Dot(p) < 0.0f) p = -p;
        return RotateAroundAxis3D(p, 180.0f);
    }
    Vector axis = Cross(from, to);
    if (axis.Dot(reference) < 0.0f) axis = -axis;
    return RotateAroundAxis3D(axis, AngleBetween(from, to));
}

Matrix& VectorToVectorMatrix(Vector from, Vector to)
{
    // The static matrix still holds the previous result, so it is reset before the rotation is
    // appended. A caller that needs the result beyond the next call has to copy it, as Planify
    // does.
    static Matrix aMat;
    aMat.Reset();
    aMat.VectorToVector(from, to, true);
    return aMat;
}

// ---------------------------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------------------------

Matrix& Matrix::Perspective()
{
    return Perspective(57.0f, 1.0f, 1.0f, EnginePlatform().ZDepth());
}

Matrix& Matrix::Perspective(float a, float aspect, float c, float d)
{
    // The angle in degrees goes into the tangent whole, not halved: a = 45 gives t = 1 and a y
    // scale of 1. The aspect divides the x scale only.
    float t = PlatformTan((a * kEnginePi) / 180.0f);
    std::memset(&mData, 0, sizeof(mData));
    mData.m[0][0] = (1.0f / t) / aspect;
    mData.m[1][1] = 1.0f / t;
    // Together with m[3][2] this maps z = c to -c and z = d to d before any division by w. For c =
    // 1 and d = 3 the entries are 2 and -3, giving 2 - 3 = -1 and 6 - 3 = 3. Equal c and d would
    // divide by zero.
    mData.m[2][2] = (c + d) / -(c - d);
    // A small positive w term, not the usual -1 or 1.
    mData.m[2][3] = 0.001f;
    mData.m[3][2] = (c * d + c * d) / (c - d);
    // With 0 here, w is 0.001 times z alone, so z = 1000 gives w = 1 and z = 0 gives w = 0.
    mData.m[3][3] = 0.0f;
    return *this;
}

// Maps x from a to b, y from d to c and z from e to f onto -1 to 1. With a = 0 and b = 640,
// m[0][0] is 0.003125 and m[3][0] is -1, so x = 320 lands on 0. Each pair of bounds must differ,
// or its scale divides by zero.
void Matrix::MakeOrthographic(float a, float b, float c, float d, float e, float f)
{
    std::memset(&mData, 0, sizeof(mData));
    mData.m[0][0] = 2.0f / (b - a);
    mData.m[1][1] = 2.0f / (c - d);
    mData.m[2][2] = 2.0f / (f - e);
    mData.m[3][0] = -(a + b) / (b - a);
    mData.m[3][1] = -(c + d) / (c - d);
    mData.m[3][2] = -(e + f) / (f - e);
    mData.m[3][3] = 1.0f;
}

void Matrix::MakePerspective(float a, float b, float c, float d, float e, float f)
{
    // A value of f below 1 is raised to 1 before it is used.
    float far = (f < 1.0f) ? 1.0f : f;
    std::memset(&mData, 0, sizeof(mData));
    mData.m[0][0] = 2.0f / (b - a);
    mData.m[1][1] = 2.0f / (c - d);
    mData.m[3][0] = -(a + b) / (b - a);
    mData.m[3][1] = -(c + d) / (c - d);
    // With the offset in m[3][2], z = -e goes to -1 and z = far goes to 1. Column 3 is (0, 0, 0,
    // 1), so w stays 1 and x and y do not shrink with depth.
    mData.m[2][2] = -2.0f / (-far - e);
    mData.m[3][2] = (far - e) / (-far - e);
    mData.m[3][3] = 1.0f;
}

namespace
{

// Rows 0 to 2 = the three axes with a 0 in column 3; row 3 = (-x·t, -y·t, -z·t, 1).
void SetFrame(float (&m)[4][4], Vector const& x, Vector const& y, Vector const& z, Vector const& t)
{
    Vector const* axes[3] = {&x, &y, &z};
    for (int i = 0; i < 3; i++)
    {
        m[i][0] = axes[i]->x;
        m[i][1] = axes[i]->y;
        m[i][2] = axes[i]->z;
        m[i][3] = 0.0f;
    }
    m[3][0] = -x.Dot(t);
    m[3][1] = -y.Dot(t);
    m[3][2] = -z.Dot(t);
    m[3][3] = 1.0f;
}

}  // namespace

void Matrix::LookAt(Vector a, Vector b, Vector up)
{
    // The z axis runs from a towards b, so the two points must differ. The up vector must not be
    // parallel to that direction, or its cross product with z is zero and x has no direction.
    Vector z = (b - a).Normalize();
    Vector x = Cross(up, z).Normalize();
    // z and x are perpendicular unit vectors, so their cross product is already unit length.
    Vector y = Cross(z, x);
    SetFrame(mData.m, x, y, z, b);
}

void Matrix::PointAt(Vector dir, Vector up)
{
    up.Normalize();
    Vector d = dir.GetNormal();
    Vector z = -d;
    // The expression is the dot product of up and z. When the two are almost parallel, up is
    // replaced by a perpendicular: dir (0, -1, 0) with up (0, 1, 0) makes up (1, 0, 0), and the
    // frame becomes x = (0, 0, 1), y = (1, 0, 0), z = (0, 1, 0).
    if (std::fabs(((-up.y * d.y) - up.x * d.x) - up.z * d.z) > 1.0f - kMatrixEpsilon)
        up = Perpendicular(up);
    Vector x = Cross(up, z).Normalize();
    Vector y = Cross(z, x);
    SetFrame(mData.m, x, y, z, Vector());
}

void Matrix::FromQuaternion(Quaternion* q)
{
    RotationFromQuaternion(mData.m, *q);
    // RotationFromQuaternion writes the 3 by 3 block only, so the remaining entries are set here
    // to drop any earlier translation or projection.
    mData.m[0][3] = 0.0f;
    mData.m[1][3] = 0.0f;
    mData.m[2][3] = 0.0f;
    mData.m[3][0] = 0.0f;
    mData.m[3][1] = 0.0f;
    mData.m[3][2] = 0.0f;
    mData.m[3][3] = 1.0f;
}

// Column 3 and row 3 keep their values, so an existing translation survives. The vectors are
// stored as they are, without normalizing; ToVectors reads the same rows back.
void Matrix::FromVectors(Vector& r0, Vector& r1, Vector& r2)
{
    Vector const* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; i++)
    {
        mData.m[i][0] = rows[i]->x;
        mData.m[i][1] = rows[i]->y;
        mData.m[i][2] = rows[i]->z;
    }
}

// Replaces the translation instead of adding to it, and leaves the rotation and scale alone.
void Matrix::SetTranslate(float x, float y, float z)
{
    mData.m[3][0] = x;
    mData.m[3][1] = y;
    mData.m[3][2] = z;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

Vector Matrix::GetTranslate() const
{
    return Vector(mData.m[3][0], mData.m[3][1], mData.m[3][2]);
}

void Matrix::ToVectors(Vector& r0, Vector& r1, Vector& r2) const
{
    Vector* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; i++) *rows[i] = Vector(mData.m[i][0], mData.m[i][1], mData.m[i][2]);
}

float Matrix::Determinant() const
{
    return DeterminantOf(GetMinors(mData.m));
}

bool Matrix::IsRotatedOrScaled() const
{
    // The comparison is exact, so a rotation that should cancel out but leaves a small rounding
    // residue counts as rotated. Row 3 and column 3 are not looked at.
    auto const& m = mData.m;
    bool identity = m[0][0] == 1.0f && m[1][1] == 1.0f && m[2][2] == 1.0f && m[0][1] == 0.0f &&
                    m[0][2] == 0.0f && m[1][0] == 0.0f && m[1][2] == 0.0f && m[2][0] == 0.0f &&
                    m[2][1] == 0.0f;
    return !identity;
}

bool Matrix::IsFractionalTranslate() const
{
    for (int j = 0; j < 3; j++)
    {
        float t = mData.m[3][j];
        // Written as a negated equality so that NaN counts as fractional. A translation of 2
        // passes as whole, and 2.5 returns true at once.
        if (!(t == std::trunc(t))) return true;
    }
    return false;
}

// The transposed 3 by 3 block undoes a pure rotation, and the translation is dropped. A scale is
// not undone: a diagonal entry of 2 stays 2.
Matrix Matrix::Billboard() const
{
    Matrix r;
    for (int i = 0; i < 3; i++)
    {
        for (int j = 0; j < 3; j++) r.mData.m[i][j] = mData.m[j][i];
        r.mData.m[i][3] = 0.0f;
    }
    r.mData.m[3][0] = 0.0f;
    r.mData.m[3][1] = 0.0f;
    r.mData.m[3][2] = 0.0f;
    r.mData.m[3][3] = 1.0f;
    return r;
}

// Returns inverse(this) × other, so multiplying this matrix by the result gives other. A null
// other yields just the inverse. For a singular matrix Invert changes nothing, and the relation
// does not hold.
Matrix Matrix::GetBridgeTo(Matrix* other) const
{
    Matrix r = *this;
    r.Invert();
    if (other) r.Multiply(other);
    return r;
}

Quaternion Matrix::ToQuaternion() const
{
    auto const& m = mData.m;
    // For a pure rotation the trace is 4w² - 1, so t > 0 means w is large enough to divide by. A
    // scaled block does not satisfy this and gives a quaternion that is not its rotation.
    float t = (m[0][0] + m[1][1]) + m[2][2];
    Quaternion q;
    if (t > 0.0f)
    {
        // Here s is 4w. The identity has t = 3, so s = 4, w = 1 and the other components are 0.
        float s = std::sqrt(t + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m[2][1] - m[1][2]) / s;
        q.y = (m[0][2] - m[2][0]) / s;
        q.z = (m[1][0] - m[0][1]) / s;
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        // With w small, the largest diagonal entry picks the component to divide by, which keeps s
        // away from zero. A half turn about x has the diagonal (1, -1, -1), so s = 4, x = 1 and w
        // = 0.
        float s = std::sqrt(((m[0][0] + 1.0f) - m[1][1]) - m[2][2]) * 2.0f;
        q.w = (m[2][1] - m[1][2]) / s;
        q.x = 0.25f * s;
        q.y = (m[1][0] + m[0][1]) / s;
        q.z = (m[2][0] + m[0][2]) / s;
    }
    else if (m[1][1] > m[2][2])
    {
        float s = std::sqrt(((m[1][1] + 1.0f) - m[0][0]) - m[2][2]) * 2.0f;
        q.w = (m[0][2] - m[2][0]) / s;
        q.x = (m[1][0] + m[0][1]) / s;
        q.y = 0.25f * s;
        q.z = (m[2][1] + m[1][2]) / s;
    }
    else
    {
        float s = std::sqrt(((m[2][2] + 1.0f) - m[0][0]) - m[1][1]) * 2.0f;
        q.w = (m[1][0] - m[0][1]) / s;
        q.x = (m[2][0] + m[0][2]) / s;
        q.y = (m[2][1] + m[1][2]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

Matrix& Matrix::Invert()
{
    auto const& m = mData.m;
    Minors n = GetMinors(m);
    float det = DeterminantOf(n);
    // A singular matrix is left unchanged and the caller gets no signal. The test is for exactly
    // 0, so a tiny determinant still goes on to the division.
    if (det == 0.0f) return *this;
    float inv = 1.0f / det;

    // The adjugate (transposed cofactors) from the same minors.
    float r[4][4];
    // Columns 0 and 1 of the result take the minors of rows 2 and 3, and columns 2 and 3 those of
    // rows 0 and 1. The separate array is needed because m refers to mData, which must stay intact
    // until the last entry is computed.
    r[0][0] = (m[1][1] * n.c[5] - m[1][2] * n.c[4]) + m[1][3] * n.c[3];
    r[0][1] = (-m[0][1] * n.c[5] + m[0][2] * n.c[4]) - m[0][3] * n.c[3];
    r[0][2] = (m[3][1] * n.s[5] - m[3][2] * n.s[4]) + m[3][3] * n.s[3];
    r[0][3] = (-m[2][1] * n.s[5] + m[2][2] * n.s[4]) - m[2][3] * n.s[3];

    r[1][0] = (-m[1][0] * n.c[5] + m[1][2] * n.c[2]) - m[1][3] * n.c[1];
    r[1][1] = (m[0][0] * n.c[5] - m[0][2] * n.c[2]) + m[0][3] * n.c[1];
    r[1][2] = (-m[3][0] * n.s[5] + m[3][2] * n.s[2]) - m[3][3] * n.s[1];
    r[1][3] = (m[2][0] * n.s[5] - m[2][2] * n.s[2]) + m[2][3] * n.s[1];

    r[2][0] = (m[1][0] * n.c[4] - m[1][1] * n.c[2]) + m[1][3] * n.c[0];
    r[2][1] = (-m[0][0] * n.c[4] + m[0][1] * n.c[2]) - m[0][3] * n.c[0];
    r[2][2] = (m[3][0] * n.s[4] - m[3][1] * n.s[2]) + m[3][3] * n.s[0];
    r[2][3] = (-m[2][0] * n.s[4] + m[2][1] * n.s[2]) - m[2][3] * n.s[0];

    r[3][0] = (-m[1][0] * n.c[3] + m[1][1] * n.c[1]) - m[1][2] * n.c[0];
    r[3][1] = (m[0][0] * n.c[3] - m[0][1] * n.c[1]) + m[0][2] * n.c[0];
    r[3][2] = (-m[3][0] * n.s[3] + m[3][1] * n.s[1]) - m[3][2] * n.s[0];
    r[3][3] = (m[2][0] * n.s[3] - m[2][1] * n.s[1]) + m[2][2] * n.s[0];

    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) mData.m[i][j] = r[i][j] * inv;
    return *this;
}

Matrix& Matrix::Transpose()
{
    // The inner loop starts above the diagonal so that each pair is swapped once; starting at 0
    // would swap every pair back.
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
        {
            float t = mData.m[i][j];
            mData.m[i][j] = mData.m[j][i];
            mData.m[j][i] = t;
        }
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Point transforms
// ---------------------------------------------------------------------------------------------

void Matrix::ProcessPoints(ZarnPoint* p, int n) const
{
    for (int i = 0; i < n; i++) Transform2(mData.m, p[i].x, p[i].y, p[i].x, p[i].y);
}

void Matrix::ProcessPoints(Vector* p, int n) const
{
    for (int i = 0; i < n; i++) Transform3(mData.m, p[i].x, p[i].y, p[i].z, p[i].x, p[i].y, p[i].z);
}

void Matrix::ProcessPoints(Array<Vector>& in, Array<Vector>& out) const
{
    out.GuaranteeSize(in.Size(), false);
    for (int i = 0; i < in.Size(); i++)
    {
        // The element is copied before the transformed value is stored, so the result does not
        // depend on in and out being different arrays.
        Vector v = in.Element(i);
        Transform3(mData.m, v.x, v.y, v.z, v.x, v.y, v.z);
        out.Element(i) = v;
    }
}

void Matrix::ProcessPoints(Vertex2D* v, int n) const
{
    for (int i = 0; i < n; i++) Transform3(mData.m, v[i].x, v[i].y, v[i].z, v[i].x, v[i].y, v[i].z);
}

void Matrix::ProcessPoints(Vertex2DMT* v, int n) const
{
    for (int i = 0; i < n; i++) Transform3(mData.m, v[i].x, v[i].y, v[i].z, v[i].x, v[i].y, v[i].z);
}

void Matrix::ProcessPoints(Vertex2DN* v, int n) const
{
    ProcessPoints(v, v, n);
}

// Only x, y and z are written. Other fields of out, such as u and v, keep what they held, so they
// have to be filled separately when in and out differ.
void Matrix::ProcessPoints(Vertex2D* in, Vertex2D* out, int n) const
{
    for (int i = 0; i < n; i++)
    {
        float x, y, z;
        Transform3(mData.m, in[i].x, in[i].y, in[i].z, x, y, z);
        out[i].x = x;
        out[i].y = y;
        out[i].z = z;
    }
}

void Matrix::ProcessPoints(Vertex2DN* in, Vertex2DN* out, int n) const
{
    for (int i = 0; i < n; i++)
    {
        float x, y, z, nx, ny, nz;
        Transform3(mData.m, in[i].x, in[i].y, in[i].z, x, y, z);
        // Normals go through the 3 by 3 block without the translation and are not normalized
        // again, so a scale of 2 doubles their length. All six results are held in locals before
        // anything is stored, which lets the in-place form pass the same array twice.
        Rotate3(mData.m, in[i].nx, in[i].ny, in[i].nz, nx, ny, nz);
        out[i].x = x;
        out[i].y = y;
        out[i].z = z;
        out[i].nx = nx;
        out[i].ny = ny;
        out[i].nz = nz;
    }
}

namespace
{

// out grows to in's size; only the elements both arrays hold are processed (a locked output
// shorter than the input keeps its size).
template <class V>
int PrepareOutput(Array<V>& in, Array<V>& out)
{
    out.GuaranteeSize(in.Size(), false);
    return in.Size() < out.Size() ? in.Size() : out.Size();
}

}  // namespace

void Matrix::ProcessPoints(Array<Vertex2D>& in, Array<Vertex2D>& out) const
{
    int n = PrepareOutput(in, out);
    ProcessPoints(in.Data(), out.Data(), n);
}

void Matrix::ProcessPoints(Array<Vertex2DN>& in, Array<Vertex2DN>& out) const
{
    int n = PrepareOutput(in, out);
    ProcessPoints(in.Data(), out.Data(), n);
}

// z is neither read nor changed, so any tilt or depth in the matrix is ignored.
void Matrix::ProcessVectorXY(Vector* p, int n) const
{
    for (int i = 0; i < n; i++) Transform2(mData.m, p[i].x, p[i].y, p[i].x, p[i].y);
}

Vector Matrix::ProcessVectorXY(Vector& v) const
{
    Vector r = v;
    Transform2(mData.m, v.x, v.y, r.x, r.y);
    return r;
}

void Matrix::ProcessVertexXY(Vertex2D* v, int n) const
{
    for (int i = 0; i < n; i++) Transform2(mData.m, v[i].x, v[i].y, v[i].x, v[i].y);
}

Vector Matrix::ProcessPointNormalized(Vector v) const
{
    auto const& m = mData.m;
    // w comes from column 3. With that column at (0, 0, 0, 1) it is 1 and the result matches
    // ProcessPoints; a point with w = 0 has no finite result because of the division below.
    float w = ((v.x * m[0][3] + v.y * m[1][3]) + v.z * m[2][3]) + m[3][3];
    Vector r;
    Transform3(m, v.x, v.y, v.z, r.x, r.y, r.z);
    float inv = 1.0f / w;
    return Vector(r.x * inv, r.y * inv, r.z * inv);
}

Vector Matrix::ProcessPointN(Vector v) const
{
    return ProcessPointN(v.x, v.y, v.z);
}

Vector Matrix::ProcessPointN(float x, float y, float z) const
{
    Vector p, o;
    Transform3(mData.m, x, y, z, p.x, p.y, p.z);
    // Subtracting the image of the origin cancels the translation, which leaves the direction
    // through the 3 by 3 block. With a scale of 2 and a translation of 5, (1, 0, 0) gives 7 - 5 =
    // 2 in x. The result is not normalized.
    Transform3(mData.m, 0.0f, 0.0f, 0.0f, o.x, o.y, o.z);
    return Vector(p.x - o.x, p.y - o.y, p.z - o.z);
}

// ---------------------------------------------------------------------------------------------
// Interpolation
// ---------------------------------------------------------------------------------------------

Matrix& Matrix::Interpolate(Matrix& other, float t)
{
    // Each entry is blended on its own: t = 0 keeps this matrix and t = 1 gives other. Rotations
    // lose length in between, and halfway from 0 to 90 degrees the rows are about 0.707 long.
    // Slerp blends the rotation through quaternions instead.
    float k = 1.0f - t;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) mData.m[i][j] = other.mData.m[i][j] * t + mData.m[i][j] * k;
    return *this;
}

Matrix& Matrix::GetInterpolate(Matrix& other, float t) const
{
    static Matrix aResult;
    // Copy first: other may be aResult itself (a previous result fed back in).
    Matrix here = *this;
    here.Interpolate(other, t);
    aResult = here;
    return aResult;
}

Matrix& Matrix::Slerp(Matrix& other, float t)
{
    // Both rotations are read before mData is overwritten. The 3 by 3 blocks should be pure
    // rotations, because a scale is not carried over separately.
    Quaternion q = Quaternion::Blend(ToQuaternion(), other.ToQuaternion(), t);
    RotationFromQuaternion(mData.m, q);
    mData.m[0][3] = 0.0f;
    mData.m[1][3] = 0.0f;
    mData.m[2][3] = 0.0f;
    mData.m[3][3] = 1.0f;
    // Row 3 still holds the old translation, as RotationFromQuaternion leaves it alone, so it can
    // be blended here linearly. From 10 to 20 at t = 0.25 gives 12.5.
    for (int j = 0; j < 3; j++)
        mData.m[3][j] = (other.mData.m[3][j] - mData.m[3][j]) * t + mData.m[3][j];
    return *this;
}

Matrix Matrix::GetSlerp(Matrix& other, float t) const
{
    Matrix r = *this;
    r.Slerp(other, t);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

char* Matrix::ToString() const
{
    String text;
    for (int i = 0; i < 4; i++)
    {
        if (i > 0) text += " :: ";
        for (int j = 0; j < 4; j++)
        {
            if (j > 0) text += ",";
            text += Sprintf("%f", mData.m[i][j]);
        }
    }
    // The returned pointer leads into this shared string, not into the local text, which ends with
    // the call. The caller must not free it and should copy the text to keep it.
    String& out = GetDiscardableString();
    out = text;
    return out.c();
}

void Matrix::Debug(char const* prefix) const
{
    for (int i = 0; i < 4; i++)
    {
        auto const& r = mData.m[i];
        gConsole.Out("%s%.4f,%.4f,%.4f,%.4f", prefix, r[0], r[1], r[2], r[3]);
    }
}

void Matrix::DebugOneLine(char const* prefix) const
{
    auto const& m = mData.m;
    gConsole.Out(
        "%s%.4f,%.4f,%.4f,%.4f %.4f,%.4f,%.4f,%.4f %.4f,%.4f,%.4f,%.4f %.4f,%.4f,%.4f,%.4f", prefix,
        m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1],
        m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]);
}

void Matrix::DumpMakeCommand(char const* filename) const
{
    IOBuffer out;
    out.WriteLine("Matrix aMat;");
    String assignments;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
        {
            float v = mData.m[i][j];
            // Entries equal to the identity are skipped, so the generated code relies on a newly
            // declared Matrix being the identity.
            float identity = (i == j) ? 1.0f : 0.0f;
            // "%.-6f" keeps the decimals of whole values, so every literal is valid source
            // ("2.000000f", not "2f").
            if (!(v == identity)) assignments += Sprintf("aMat.mData.m[%d][%d]=%.-6ff;", i, j, v);
        }
    out.WriteLine(assignments);
    out.CommitFile(filename);
}

// ---------------------------------------------------------------------------------------------
// Vector::Slerp, built on the rotations above
// ---------------------------------------------------------------------------------------------

Vector Vector::Slerp(Vector to, float t)
{
    // Both directions are normalized first, so the input lengths do not reach the result. The
    // clamp below keeps rounding from pushing the dot product outside the range acosf accepts.
    Vector a = GetNormal();
    Vector b = to.GetNormal();
    float d = a.Dot(b);
    if (d < -1.0f) d = -1.0f;
    if (d > 1.0f) d = 1.0f;

    // Within about 0.8 degrees sin(theta) is too small to divide by reliably, so a straight blend
    // is used. Its result can be very slightly shorter than 1.
    if (d >= 0.9999f)
        return Vector((b.x - a.x) * t + a.x, (b.y - a.y) * t + a.y, (b.z - a.z) * t + a.z);

    if (d <= -0.9999f)
    {
        // Nearly opposite: turn about an axis perpendicular to a.
        Vector axis =
            (a.x * a.x + a.y * a.y > 0.0f) ? Vector(-a.y, a.x, 0.0f) : Vector(0.0f, a.z, 0.0f);
        Matrix m;
        // The axis need not be unit length, since RotateAroundAxis3D normalizes it. The turn
        // covers t of a half circle, so t = 0.5 gives a direction at 90 degrees to a, and t = 1
        // ends at -a.
        m.RotateAroundAxis3D(axis, t * 180.0f);
        m.ProcessPoints(&a, 1);
        return a;
    }

    float theta = PlatformAcos(d);
    // The two weights keep the result on the unit circle through a and b. For perpendicular
    // directions and t = 0.5, s is 1 and both weights are sin 45, about 0.707.
    float s = PlatformSin(theta);
    float k1 = PlatformSin((1.0f - t) * theta) / s;
    float k2 = PlatformSin(t * theta) / s;
    return Vector(a.x * k1 + b.x * k2, a.y * k1 + b.y * k2, a.z * k1 + b.z * k2);
}

Matrix& Matrix::Planify(Plane const& plane, float scale)
{
    // Appends a projection onto the plane's own coordinates, worked out on a copy. Subtracting
    // plane.point from row 3 equals an appended translation only while column 3 is (0, 0, 0, 1).
    // It must come before the turn, so that the turn pivots on that point.
    Matrix m = *this;
    m.mData.m[3][0] -= plane.point.x;
    m.mData.m[3][1] -= plane.point.y;
    m.mData.m[3][2] -= plane.point.z;
    Matrix turn = VectorToVectorMatrix(plane.normal, Vector(0.0f, 0.0f, 1.0f));
    m.Multiply(&turn);
    // After the turn, z is the distance along the normal, and the factor 0 removes it. That makes
    // the result singular, so Invert leaves it unchanged.
    m.Scale(scale, scale, 0.0f);
    *this = m;
    return *this;
}
