// The debug draw list: a retained list of simple shapes (points, lines, direction lines,
// triangle outlines, filled triangles, labelled boxes, planes and box edges) in screen or world
// coordinates, that code anywhere adds and that one call, GX::Draw, draws all together through
// the application's Graphics. World shapes are projected at every draw with the camera of the
// latest Graphics::Go3D. Shapes stay until their owner removes them from the shape list.
//
// The list is one process-wide object made by the first GetGX() call; nothing in the game asks
// for it, so it costs nothing unless some code uses it. While its enabled flag is false the add
// operations still build and return their records but leave them out of the list. It takes no
// lock: add shapes on the thread that calls GX::Draw.
#pragma once

#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "engine/zarn_cube.h"
#include "engine/zarn_math.h"
#include "engine/zarn_plane.h"

// A shape record: draws itself with the current settings of Graphics.
class GXObj
{
public:
    virtual ~GXObj() = default;
    virtual void Draw() {}
};

class GXPoint : public GXObj
{
public:
    void Draw() override;
    Vector mPosition;  // z is 0
    Color mColor;
    float mSize = 0.0f;
};

class GXPoint3D : public GXObj
{
public:
    void Draw() override;
    Vector mPosition;
    Color mColor;
    float mSize = 0.0f;
};

class GXLine : public GXObj
{
public:
    void Draw() override;
    ZarnPoint mStart;
    ZarnPoint mEnd;
    Color mColor;
    float mThickness = 0.0f;
};

class GXLine3D : public GXObj
{
public:
    void Draw() override;
    Vector mStart;
    Vector mEnd;
    Color mColor;
    float mThickness = 0.0f;
};

// A line shaded from its start colour to its end colour.
class GXDirLine3D : public GXObj
{
public:
    void Draw() override;
    Vector mStart;
    Vector mEnd;
    Color mStartColor;
    Color mEndColor;
    float mThickness = 0.0f;
};

class GXTri : public GXObj
{
public:
    void Draw() override;
    ZarnPoint mA, mB, mC;
    Color mColor;
    float mThickness = 0.0f;
};

class GXTri3D : public GXObj
{
public:
    void Draw() override;
    Vector mA, mB, mC;
    Color mColor;
    float mThickness = 0.0f;
};

// Filled triangles keep their thickness, which filling does not use.
class GXFilledTri : public GXObj
{
public:
    void Draw() override;
    ZarnPoint mA, mB, mC;
    Color mColor;
    float mThickness = 0.0f;
};

class GXFilledTri3D : public GXObj
{
public:
    void Draw() override;
    Vector mA, mB, mC;
    Color mColor;
    float mThickness = 0.0f;
};

// A label: the text centred on its position over a filled box measured when it was added.
class GXText : public GXObj
{
public:
    void Draw() override;
    Vector mPosition;  // z is 0
    Color mTextColor;
    Color mBackColor;
    String mText;
    ZarnRect mBox;
};

// A label at a world point: the box (its width and height) centred on the projected point, the
// text 5 units below it.
class GXText3D : public GXObj
{
public:
    void Draw() override;
    Vector mPosition;
    Color mTextColor;
    Color mBackColor;
    String mText;
    ZarnRect mBox;
};

// A plane: its unit normal as a line from its point, and a square of side 1 along the axes u
// and v, filled and outlined at half alpha.
class GXPlane3D : public GXObj
{
public:
    void Draw() override;
    Plane mPlane;
    Vector mU;
    Vector mV;
    Color mColor;
    float mThickness = 0.0f;
};

class GX
{
public:
    GX();

    // Each adds the offset, builds its record, appends it to the shape list while enabled and
    // returns a handle to it.
    SmartPointer<GXObj> AddPoint(ZarnPoint position, Color color, float size);
    SmartPointer<GXObj> AddPoint3D(Vector position, Color color, float size);
    SmartPointer<GXObj> AddLine(ZarnPoint start, ZarnPoint end, Color color, float thickness);
    SmartPointer<GXObj> AddLine3D(Vector start, Vector end, Color color, float thickness);
    SmartPointer<GXObj> AddDirLine3D(Vector start, Vector end, Color startColor, Color endColor,
                                     float thickness);
    SmartPointer<GXObj> AddTri(ZarnPoint a, ZarnPoint b, ZarnPoint c, Color color, float thickness);
    SmartPointer<GXObj> AddTri3D(Vector a, Vector b, Vector c, Color color, float thickness);
    SmartPointer<GXObj> AddFilledTri(ZarnPoint a, ZarnPoint b, ZarnPoint c, Color color,
                                     float thickness);
    SmartPointer<GXObj> AddFilledTri3D(Vector a, Vector b, Vector c, Color color, float thickness);
    SmartPointer<GXObj> AddText(ZarnPoint position, String text, Color textColor, Color backColor);
    SmartPointer<GXObj> AddText3D(Vector position, String text, Color textColor, Color backColor);
    SmartPointer<GXObj> AddPlane3D(Vector point, Vector normal, Color color, float thickness);
    // The twelve edges of a box as GXLine3D records (nothing while disabled).
    void AddCube(CubeT<float> box, Color color, float thickness);

    // Draws every record, in list order, untextured through the core's own shader; the drawing
    // colour is restored afterwards. Removes nothing.
    void Draw();

    // The records; remove one by handle or index with the list's own operations.
    PointerList<SmartPointer<GXObj>> mShapes;
    // Added to every point of a shape when it is added.
    Vector mOffset;
    bool mEnabled = true;

private:
    SmartPointer<GXObj> Keep(GXObj* record);
};

// The one debug draw list, made on the first call and never freed.
GX* GetGX();
