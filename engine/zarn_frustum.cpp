// ViewFrustum and Volume.
#include "engine/zarn_frustum.h"

#include <cfloat>
#include <cmath>

#include "engine/zarn_math3d.h"

// --- ViewFrustum ---

void ViewFrustum::FromMatrix(Matrix const& m, float scale)
{
    // Indexed as [row][column], so e[0][3] to e[3][3] form the column that yields w for a row
    // vector.
    auto const& e = m.mData.m;
    // (column index, sign) of each plane, added to column 3.
    static constexpr int kColumn[6] = {0, 0, 2, 2, 1, 1};
    // Entry k of both tables describes plane k. The ISO tests take the first four planes and
    // IsSphereBehind takes an index, so reordering the tables changes what they test.
    static constexpr float kSign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    Vector coef[6];
    float constant[6];
    Vector mean;
    for (int k = 0; k < 6; ++k)
    {
        int j = kColumn[k];
        float s = kSign[k];
        coef[k] = Vector(e[0][3] + s * e[0][j], e[1][3] + s * e[1][j], e[2][3] + s * e[2][j]);
        constant[k] = e[3][3] + s * e[3][j];
        mean += coef[k];
    }
    mean = mean / 6.0f;
    // This needs a second loop because the mean is complete only after all six coefficient vectors
    // are known.
    for (int k = 0; k < 6; ++k)
    {
        Plane& p = mPlane[k];
        p.normal = (mean - coef[k]).GetNormal();
        float len = coef[k].Length();
        // Dividing coefficients and constant by the same value leaves the plane in place and
        // changes only the unit of distance: (0, 0, 2) with constant 4 becomes (0, 0, 1) and 2 at
        // scale 1, or (0, 0, 0.5) and 1 at scale 2.
        float div = scale * len;
        if (len > 0.0f && div != 0.0f)
        {
            p.point = coef[k] / div;
            p.d = constant[k] / div;
        }
        else
        {
            // With zero coefficients Distance gives the same constant for every finite point, so
            // its sign alone decides whether the plane passes or rejects them.
            p.point = coef[k];
            p.d = constant[k];
        }
    }
}

float ViewFrustum::Distance(int k, Vector p) const
{
    return mPlane[k].point.Dot(p) + mPlane[k].d;
}

// The centre no farther than r outside each of the first `planes` planes (NaN counts inside).
bool ViewFrustum::PointTest(Vector p, float r, int planes) const
{
    for (int k = 0; k < planes; ++k)
        if (Distance(k, p) < -r) return false;
    return true;
}

// False when all eight corners lie outside one of the first `planes` planes (NaN is outside).
bool ViewFrustum::CornersTest(Vector const* corners, int planes) const
{
    for (int k = 0; k < planes; ++k)
    {
        bool anyInside = false;
        // A corner exactly on the plane counts as inside, and one inside corner ends the search
        // for this plane.
        for (int i = 0; i < 8 && !anyInside; ++i) anyInside = Distance(k, corners[i]) >= 0.0f;
        if (!anyInside) return false;
    }
    return true;
}

bool ViewFrustum::ContainsPoint(Vector p) const
{
    return PointTest(p, 0.0f, 6);
}

// With r = 2 a centre at distance -2 still passes and one at -2.5 fails. The radius must be in the
// unit that the scale given to FromMatrix produced.
bool ViewFrustum::ContainsSphere(Vector c, float r) const
{
    return PointTest(c, r, 6);
}

bool ViewFrustum::IsSphereBehind(char k, Vector c, float r) const
{
    // Whether char is signed depends on the platform; a negative index fails the first test or,
    // wrapped to a large value, the second.
    if (k < 0 || k > 5) return false;
    return Distance(k, c) < -r;
}

bool ViewFrustum::ContainsCube(CubeT<float> const& box) const
{
    Vector corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = box.GetCorner(i);
    return CornersTest(corners, 6);
}

bool ViewFrustum::ContainsCube(CubeT<float> const& box, Matrix const& m) const
{
    Vector corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = box.GetCorner(i);
    // Moving the corners themselves tests a rotated box as it is placed, not through a larger
    // axis-aligned box around it.
    m.ProcessPoints(corners, 8);
    return CornersTest(corners, 6);
}

// Leaves out planes 4 and 5, the two y limits, so a point above or below the view can still pass.
bool ViewFrustum::ContainsPointISO(Vector p) const
{
    return PointTest(p, 0.0f, 4);
}

bool ViewFrustum::ContainsSphereISO(Vector c, float r) const
{
    return PointTest(c, r, 4);
}

bool ViewFrustum::ContainsCubeISO(CubeT<float> const& box) const
{
    Vector corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = box.GetCorner(i);
    return CornersTest(corners, 4);
}

// --- Volume ---

void Volume::FromCube(CubeT<float> const& box, Matrix const& m)
{
    // Each face: its four corners and its inward normal.
    static constexpr int kFace[6][4] = {{1, 3, 5, 7}, {0, 2, 4, 6}, {2, 3, 6, 7},
                                        {0, 1, 4, 5}, {0, 1, 2, 3}, {4, 5, 6, 7}};
    // Row k belongs to row k of kFace: corners 1, 3, 5, 7 form the high x face, whose inward
    // normal is -x.
    static constexpr float kNormal[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                            {0, 1, 0},  {0, 0, 1}, {0, 0, -1}};
    Vector centre[6];
    Vector normal[6];
    for (int k = 0; k < 6; ++k)
    {
        int const* c = kFace[k];
        centre[k] = box.GetMid(c[0], c[1], c[2], c[3]);
        normal[k] = Vector(kNormal[k][0], kNormal[k][1], kNormal[k][2]);
    }
    m.ProcessPoints(centre, 6);
    // Normals are directions, so they go through a copy of m without its translation row and with
    // unit columns, while the centres need the full matrix. Under a uniform scale of 2 each column
    // has length 2, and the division leaves the plain rotation.
    Matrix turn = m;
    auto& t = turn.mData.m;
    t[3][0] = t[3][1] = t[3][2] = 0.0f;
    t[3][3] = 1.0f;
    for (int j = 0; j < 3; ++j)
    {
        float len = Vector(t[0][j], t[1][j], t[2][j]).Length();
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i) t[i][j] /= len;
    }
    turn.ProcessPoints(normal, 6);
    mPlaneList.GuaranteeSize(6, false);
    for (int k = 0; k < 6; ++k)
    {
        Vector n = normal[k].GetNormal().GetNormal();
        mPlaneList[k] = Plane::Through(centre[k], n);
    }
}

void Volume::FromInfiniteCylinder(Vector pos, Vector axis, float radius, int sides)
{
    Matrix turn;
    // Directions are first made in the xy plane around z; this turn carries them to the plane
    // across the axis.
    turn.VectorToVector(Vector(0.0f, 0.0f, 1.0f), axis, true);
    // Four sides give the angles 0, 90, 180 and 270. Below one side the step is infinite, so the
    // loop ends after angle 0.
    float step = 360.0f / static_cast<float>(sides < 1 ? 0 : sides);
    int k = 0;
    for (float a = 0.0f; a < 360.0f; ++k)
    {
        ZarnPoint v = gMath.AngleToVector(a);
        Vector dir(v.x, v.y, 0.0f);
        turn.ProcessPoints(&dir, 1);
        Vector point = pos + dir * radius;
        float len = dir.Length();
        Vector n = len > 0.0f ? -dir / len : Vector();
        mPlaneList[k] = Plane::Through(point, n);
        float next = a + step;
        if (!(next > a)) break;  // no sides, or a step too small to move the angle on
        a = next;
    }
}

// The line from an edge's closest point to the centroid is perpendicular to that edge and points
// inward whatever the winding. For (0,0,0), (3,0,0), (0,3,0) the centroid is (1,1,0), the first
// edge gives (1,0,0) and the normal is (0,1,0).
void Volume::FromTriangle(Triangle3D const& t)
{
    Vector const& a = t.v[0];
    Vector const& b = t.v[1];
    Vector const& c = t.v[2];
    Vector g = ((a + b) + c) / 3.0f;
    Vector const edge[3][2] = {{a, b}, {b, c}, {c, a}};
    mPlaneList.GuaranteeSize(3, false);
    for (int k = 0; k < 3; ++k)
    {
        Vector q = gMath.ClosestPointOnInfiniteLine(g, edge[k][0], edge[k][1]);
        Vector n = (g - q).GetNormal().GetNormal();
        mPlaneList[k] = Plane::Through(q, n);
    }
}

void Volume::FromTriangle(Triangle3D const& t, Triangle3D const& offsets)
{
    mPlaneList.GuaranteeSize(3, false);
    for (int k = 0; k < 3; ++k)
    {
        int i = k;
        int j = (k + 1) % 3;
        Vector p = t.v[i] + offsets.v[i];
        // Vertex j itself does not help define the plane: two moved vertices and the unmoved
        // vertex i do.
        Vector q = t.v[j] + offsets.v[j];
        Vector r = t.v[i];
        // The side this normal faces depends on the winding and the offsets; reversing an offset
        // shared by all three vertices flips every normal.
        Vector n = gMath.Cross(r - p, q - p).GetNormal();
        Vector point = ((p + q) + r) / 3.0f;
        mPlaneList[k] = Plane::Through(point, n);
    }
}

namespace
{

// Moves result onto plane pl when p lies nearer to it than best so far.
void Nearer(Plane const& pl, Vector p, float& best, Vector& result)
{
    float dist = pl.Distance(p);
    float a = std::fabs(dist);
    if (a < best)
    {
        best = a;
        // The signed distance brings p back from either side, given a unit normal: at -2 the point
        // moves 2 along the normal.
        result = p - pl.normal * dist;
    }
}

}  // namespace

// Each plane is measured from the original p, and only one move is applied. A point already inside
// is moved too; with no planes p comes back unchanged.
Vector Volume::ClampInsideToEdge(Vector p)
{
    float best = FLT_MAX;
    Vector result = p;
    for (int k = 0; k < mPlaneList.Size(); ++k) Nearer(mPlaneList[k], p, best, result);
    return result;
}

Vector Volume::ClampInsideToEdge(Vector p, Array<char>& which)
{
    float best = FLT_MAX;
    Vector result = p;
    for (int i = 0; i < which.Size(); ++i)
    {
        // Indices follow the order in which the builder wrote the planes; after FromCube, 4 is the
        // low z face.
        int k = which[i];
        if (k < 0) continue;
        Nearer(mPlaneList[k], p, best, result);
    }
    return result;
}
