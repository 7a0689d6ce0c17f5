// CubeT: the members that need the plane, matrix and text types, and the two instances.
#include "engine/zarn_cube.h"

#include "engine/zarn_matrix.h"
#include "engine/zarn_plane.h"
#include "engine/zarn_string.h"

template <class T>
Plane CubeT<T>::GetPlane(int k) const
{
    // Each face: its four corners (averaged in this order for the plane's point), then three
    // of them whose edges (second - first) × (third - first) point out of the box.
    static constexpr int kFace[6][7] = {{0, 1, 2, 3, 0, 2, 1}, {0, 1, 4, 5, 0, 1, 4},
                                        {1, 3, 5, 7, 1, 3, 5}, {2, 3, 6, 7, 2, 6, 3},
                                        {0, 2, 4, 6, 0, 4, 2}, {4, 5, 6, 7, 4, 5, 6}};
    int f = (k >= 1 && k <= 5) ? k : 0;
    int const* c = kFace[f];
    Vector point = GetMid(c[0], c[1], c[2], c[3]);
    Vector a = GetCorner(c[4]);
    Vector e1 = GetCorner(c[5]) - a;
    Vector e2 = GetCorner(c[6]) - a;
    Vector n = gMath.Cross(e1, e2).GetNormal();
    return Plane::Through(point, n);
}

template <class T>
CubeT<T> CubeT<T>::Multiply(Matrix const& m) const
{
    Vector corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = GetCorner(i);
    m.ProcessPoints(corners, 8);
    CubeT r;
    for (Vector const& p : corners)
    {
        if constexpr (kInt)
            r = r.Union(TruncateToInt(p.x), TruncateToInt(p.y), TruncateToInt(p.z));
        else
            r = r.Union(p);
    }
    return r;
}

template <class T>
char* CubeT<T>::ToString() const
{
    return DiscardableText(Sprintf("%.2f,%.2f,%.2f - %.2f,%.2f,%.2f", float(x), float(y), float(z),
                                   float(xsize), float(ysize), float(zsize)));
}

template <class T>
char* CubeT<T>::ToStringI() const
{
    return DiscardableText(Sprintf("%d,%d,%d - %d,%d,%d", Store<int>(x), Store<int>(y),
                                   Store<int>(z), Store<int>(xsize), Store<int>(ysize),
                                   Store<int>(zsize)));
}

template class CubeT<int>;
template class CubeT<float>;
