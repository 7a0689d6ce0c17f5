// Matrix: the engine's 4 by 4 single-precision transform.
//
// Conventions (every caller relies on them, and the simulation replays bit-identically only
// because each sum below is taken in exactly the order written):
//   - mData.m[row][column], stored row by row; matrices copy as plain 16-float blocks.
//   - A point is a row vector multiplied on the left:
//         x' = ((x·m00 + y·m10) + z·m20) + m30
//         y' = ((x·m01 + y·m11) + z·m21) + m31
//         z' = ((x·m02 + y·m12) + z·m22) + m32
//     so the translation is row 3 and m03, m13, m23, m33 form the projective column. The 2D
//     forms use x' = (x·m00 + y·m10) + m30 and y' = (x·m01 + y·m11) + m31.
//   - A.Multiply(&B) makes A = A × B: A's transform applies first, then B's. Every composing
//     operation (Scale, the rotations, the skews, VectorToVector) multiplies its own factor on
//     the right of the current matrix.
//   - Angles are in degrees. Degrees become radians in single precision with the engine's pi,
//     the float 3.1415925 (bits 0x40490FDA), never the exact value. The axis rotations and
//     RotateAroundAxis3D take their sine and cosine from the correctly rounded cr_sinf and
//     cr_cosf, so rotated transforms are the same on every machine; the skews and projections
//     use the platform's tanf, the interpolations and VectorToVector its acosf and sinf.
//   - Normalising a vector multiplies it by 1 / length when the length is above 0; a zero
//     vector stays zero.
//
// Nothing here reports an error or refuses input: degenerate directions give degenerate
// factors, a singular matrix is left as it is by Invert, ProcessPointNormalized divides by w
// unchecked.
//
// GetInterpolate and VectorToVectorMatrix hand back function-static matrices that stay valid
// only until their next call; they, and ToString (discardable String ring), serve one thread
// at a time. Everything else works on its own arguments.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "engine/zarn_quaternion.h"
#include "engine/zarn_vertex.h"

class Plane;

struct MatrixData
{
    float m[4][4];
};

class Matrix
{
public:
    MatrixData mData;

    // The identity.
    Matrix() { Reset(); }

    // --- Construction and products ---

    // Sets the identity; returns the matrix.
    Matrix& Reset();
    // this = this × other; returns the matrix. The left operand is copied first, so other may
    // be this matrix itself (which squares it).
    Matrix& Multiply(Matrix* other);
    // Every entry minus the other's; returns the matrix.
    Matrix& Subtract(Matrix* other);
    // this = this × diag(sx, sy, sz, 1).
    Matrix& Scale(float sx, float sy, float sz);

    // Axis rotations by a degrees: RotateX turns y toward z, RotateY z toward x, RotateZ x toward
    // y (so RotateZ maps the row vector (1, 0) to (cos a, sin a)).
    Matrix& RotateX(float a);
    Matrix& RotateY(float a);
    Matrix& RotateZ(float a);
    // RotateX(ax), then RotateY(ay), then RotateZ(az).
    Matrix& RotateXYZ(float ax, float ay, float az);
    // The right-handed rotation by a degrees about the axis (normalised here).
    Matrix& RotateAroundAxis3D(Vector axis, float a);

    // Shears by k = -tanf(a in radians): SkewX x' = x + k·y, SkewY y' = y + k·x,
    // SkewXZ z' = z + k·x, SkewZX x' = x + k·z, SkewZY y' = y + k·z.
    Matrix& SkewX(float a);
    Matrix& SkewY(float a);
    Matrix& SkewXZ(float a);
    Matrix& SkewZX(float a);
    Matrix& SkewZY(float a);

    // Composes the rotation that turns direction from into direction to. With normalize the
    // two are normalised first. Equal directions leave the matrix; opposite ones turn through a
    // perpendicular in two quarter turns.
    Matrix& VectorToVector(Vector from, Vector to, bool normalize);
    // The same (always normalising), with the turning axis chosen on the side of reference;
    // opposite directions give a half turn about a perpendicular on that side.
    Matrix& VectorToVector(Vector from, Vector to, Vector reference);

    // Flattens onto the plane: moves the plane's point to the origin, turns the plane's normal
    // onto +z, then scales x and y by scale and z by 0. Returns the matrix.
    Matrix& Planify(Plane const& plane, float scale);

    // --- Builders (overwrite all sixteen entries unless stated) ---

    // The default camera projection: Perspective(57, 1, 1, z), z being the renderer's Z depth
    // as reported by the installed source (0 when none is installed).
    Matrix& Perspective();
    // Perspective projection of an a-degree field of view; see the .cpp for the entries.
    Matrix& Perspective(float a, float aspect, float c, float d);
    // Orthographic projection of x in a..b, y in c..d and z in e..f.
    void MakeOrthographic(float a, float b, float c, float d, float e, float f);
    // Perspective frustum; a far value f below 1 counts as 1.
    void MakePerspective(float a, float b, float c, float d, float e, float f);
    // Orientation frame looking from a toward b; row 3 is the translation -(axis · b).
    void LookAt(Vector a, Vector b, Vector up);
    // Orientation frame looking along dir, without translation.
    void PointAt(Vector dir, Vector up);
    // Rotation from a quaternion (not normalised first).
    void FromQuaternion(Quaternion* q);
    // Sets rows 0, 1 and 2 of the upper 3 by 3; the other seven entries stay.
    void FromVectors(Vector& r0, Vector& r1, Vector& r2);
    // Sets m30, m31, m32.
    void SetTranslate(float x, float y, float z);

    // --- Queries ---

    // (m30, m31, m32)
    Vector GetTranslate() const;
    // Copies rows 0, 1 and 2 of the upper 3 by 3 out.
    void ToVectors(Vector& r0, Vector& r1, Vector& r2) const;
    float Determinant() const;
    // False exactly when the upper 3 by 3 is the identity (compared exactly; NaN differs).
    bool IsRotatedOrScaled() const;
    // True when m30, m31 or m32 has a fraction (NaN counts as fractional).
    bool IsFractionalTranslate() const;
    // The transposed upper 3 by 3 with no translation or projection: the inverse rotation that
    // turns a quad to face the viewer.
    Matrix Billboard() const;
    // This matrix inverted, then (when other is not null) multiplied by other.
    Matrix GetBridgeTo(Matrix* other) const;
    // The quaternion of the upper 3 by 3.
    Quaternion ToQuaternion() const;
    // In place; a matrix whose determinant is exactly 0 stays unchanged. Returns the matrix.
    Matrix& Invert();
    Matrix& Transpose();

    // --- Point transforms (no division by w except ProcessPointNormalized; n < 1 does
    // nothing) ---

    // Each point by the 2D form.
    void ProcessPoints(ZarnPoint* p, int n) const;
    // Each vector as a 3D point.
    void ProcessPoints(Vector* p, int n) const;
    // out grows to in's size (GuaranteeSize, no lock), then out[i] = in[i] as a 3D point; both
    // are read and written through Element, so a locked output shorter than in takes only what
    // fits.
    void ProcessPoints(Array<Vector>& in, Array<Vector>& out) const;
    // Positions as 3D points; colours and texture coordinates untouched.
    void ProcessPoints(Vertex2D* v, int n) const;
    void ProcessPoints(Vertex2DMT* v, int n) const;
    // Position as a 3D point and normal by the upper 3 by 3 only (not renormalised).
    void ProcessPoints(Vertex2DN* v, int n) const;
    // out[i]'s position (and normal) from in[i]'s; the other fields of out[i] are not written.
    void ProcessPoints(Vertex2D* in, Vertex2D* out, int n) const;
    void ProcessPoints(Vertex2DN* in, Vertex2DN* out, int n) const;
    // out grows to in's size when shorter, then as the pointer forms over every element of in
    // that out holds (a locked output shorter than in takes only what fits).
    void ProcessPoints(Array<Vertex2D>& in, Array<Vertex2D>& out) const;
    void ProcessPoints(Array<Vertex2DN>& in, Array<Vertex2DN>& out) const;
    // x and y by the 2D form; z (and everything else of a vertex) untouched.
    void ProcessVectorXY(Vector* p, int n) const;
    Vector ProcessVectorXY(Vector& v) const;
    void ProcessVertexXY(Vertex2D* v, int n) const;
    // The projected point: the 3D transform multiplied by 1 / w, w = ((x·m03 + y·m13) + z·m23)
    // + m33. No check for w = 0.
    Vector ProcessPointNormalized(Vector v) const;
    // The transformed point minus the transformed origin: a direction transform that rounds
    // exactly like the point transform.
    Vector ProcessPointN(Vector v) const;
    Vector ProcessPointN(float x, float y, float z) const;

    // --- Interpolation ---

    // Every entry = other's × t + this one's × (1 - t); returns the matrix.
    Matrix& Interpolate(Matrix& other, float t);
    // The same into a function-static result, returned by reference and overwritten by the next
    // call; this matrix is unchanged.
    Matrix& GetInterpolate(Matrix& other, float t) const;
    // Rotation by quaternion blend (Quaternion::Blend), translation linear; the projective
    // column becomes (0, 0, 0, 1).
    Matrix& Slerp(Matrix& other, float t);
    Matrix GetSlerp(Matrix& other, float t) const;

    // --- Text ---

    // "%f" of the sixteen entries in row order, "," within a row, " :: " between rows. Points
    // into a discardable String (valid for ten more of them).
    char* ToString() const;
    // Four console lines, one per row: the prefix, then "%.4f" of each entry joined by ",".
    void Debug(char const* prefix) const;
    // One console line: the prefix, then the four rows as in Debug separated by spaces.
    void DebugOneLine(char const* prefix) const;
    // Saves (IOBuffer::CommitFile) two lines of source text that rebuild this matrix: "Matrix
    // aMat;", then "aMat.mData.m[r][c]=<value>f;" for every entry that differs from the
    // identity's (NaN differs), in row order without separators (an empty line when none does).
    void DumpMakeCommand(char const* filename) const;
};

// Sets a function-static matrix to the identity, composes VectorToVector(from, to, true) onto
// it and returns it; the caller copies it before the next call.
Matrix& VectorToVectorMatrix(Vector from, Vector to);
