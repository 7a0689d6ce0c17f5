// The field helpers shared by the world, robot and object messages: the point, grid point,
// rect and grid rect submessages, and the scalar fields that are left out when 0 (a float
// only when it is +0.0: a -0.0 is written).
//
//   point       1 x, 2 y                    fixed32 floats
//   grid point  1 column, 2 row             varints (int32)
//   rect        1 x, 2 y, 3 width, 4 height fixed32 floats
//   grid rect   1 x, 2 y, 3 width, 4 height varints (int32), in cells
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "levels/proto_wire.h"

namespace msg
{

// True for every float but +0.0 (so -0.0 and NaN are written).
inline bool Written(float v)
{
    return std::bit_cast<uint32_t>(v) != 0u;
}

inline void PutInt(ProtoWriter& w, int field, int32_t v)
{
    if (v != 0) w.Int32(field, v);
}

inline void PutUInt(ProtoWriter& w, int field, uint32_t v)
{
    if (v != 0) w.UInt32(field, v);
}

inline void PutBool(ProtoWriter& w, int field, bool v)
{
    if (v) w.Bool(field, true);
}

inline void PutFloat(ProtoWriter& w, int field, float v)
{
    if (Written(v)) w.Float(field, v);
}

inline void PutPoint(ProtoWriter& w, int field, ZarnPoint p)
{
    ProtoWriter sub(w, field);
    PutFloat(sub, 1, p.x);
    PutFloat(sub, 2, p.y);
}

inline void PutGridPoint(ProtoWriter& w, int field, IPoint p)
{
    ProtoWriter sub(w, field);
    PutInt(sub, 1, p.x);
    PutInt(sub, 2, p.y);
}

// Written even when both values are 0, as an empty submessage.
inline void PutGridPointAlways(ProtoWriter& w, int field, IPoint p)
{
    ProtoWriter sub(w, field, true);
    PutInt(sub, 1, p.x);
    PutInt(sub, 2, p.y);
}

inline void PutRect(ProtoWriter& w, int field, ZarnRect r)
{
    ProtoWriter sub(w, field);
    PutFloat(sub, 1, r.x);
    PutFloat(sub, 2, r.y);
    PutFloat(sub, 3, r.w);
    PutFloat(sub, 4, r.h);
}

// Float to int toward zero; values outside the int range (and NaN) give 0, so a damaged region
// can never make the conversion undefined.
inline int32_t TruncateCell(float v)
{
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<int32_t>(v);
}

inline void PutGridRect(ProtoWriter& w, int field, ZarnRect r)
{
    ProtoWriter sub(w, field);
    PutInt(sub, 1, TruncateCell(r.x));
    PutInt(sub, 2, TruncateCell(r.y));
    PutInt(sub, 3, TruncateCell(r.w));
    PutInt(sub, 4, TruncateCell(r.h));
}

// Reads the current field as a point submessage; missing coordinates 0.
inline ZarnPoint GetPoint(ProtoReader& r)
{
    ZarnPoint p(0.0f, 0.0f);
    ProtoReader sub = r.Message();
    while (sub.Next())
    {
        if (sub.Field() == 1)
            p.x = sub.Float();
        else if (sub.Field() == 2)
            p.y = sub.Float();
    }
    return p;
}

inline IPoint GetGridPoint(ProtoReader& r)
{
    IPoint p(0, 0);
    ProtoReader sub = r.Message();
    while (sub.Next())
    {
        if (sub.Field() == 1)
            p.x = sub.Int32();
        else if (sub.Field() == 2)
            p.y = sub.Int32();
    }
    return p;
}

// A rect, or with grid set a grid rect (ints converted to float).
inline ZarnRect GetRect(ProtoReader& r, bool grid)
{
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ProtoReader sub = r.Message();
    while (sub.Next())
    {
        int f = sub.Field();
        if (f < 1 || f > 4) continue;
        v[f - 1] = grid ? static_cast<float>(sub.Int32()) : sub.Float();
    }
    return ZarnRect(v[0], v[1], v[2], v[3]);
}

// Appends a packed run of varints, or the single varint of a field that is not
// length-delimited.
inline void GetUInts(ProtoReader& r, std::vector<uint32_t>& out)
{
    r.AppendUInt32s(out);
}

}  // namespace msg
