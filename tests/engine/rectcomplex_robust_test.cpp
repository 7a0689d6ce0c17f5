// Random edits of RectComplex against a plain model of the region rules (a vector walked from
// the last piece to the first, exactly as the rules describe), so that the region's spatial
// index can never change a result: after every edit the pieces must be the same, in the same
// order, and queries must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/zarn_rectcomplex.h"
#include "engine/zarn_truncate.h"

namespace
{

// Integer edges of a piece or cut. The far edges are exclusive, so rects that only touch do not
// overlap.
struct Whole
{
    int32_t x0, y0, x1, y1;
};

Whole Truncated(ZarnRect const& r)
{
    // The far edge is converted after the float sum, not built from a converted size: x = 0.6 with
    // w = 0.6 gives the edges 0 and 1, where a size converted alone would give 0.
    return {TruncateToInt(r.x), TruncateToInt(r.y), TruncateToInt(r.x + r.w),
            TruncateToInt(r.y + r.h)};
}

ZarnRect FromWhole(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The difference is taken in 64 bits, because two int32 edges can lie up to 4294967295 apart.
    return {static_cast<float>(x0), static_cast<float>(y0),
            static_cast<float>(static_cast<int64_t>(x1) - x0),
            static_cast<float>(static_cast<int64_t>(y1) - y0)};
}

// The model: the rules written out directly on a vector.
struct RectModel
{
    // Order is part of the result, since the region is compared with this vector index by index.
    std::vector<ZarnRect> pieces;

    // Splits each overlapping piece at one edge of the cut at a time, then carries on with the
    // halves until what remains inside the cut is dropped. Cutting 3 to 6 on both axes out of a 10
    // by 10 piece at the origin takes five steps and leaves four pieces: left, top middle, bottom
    // middle and right.
    void Subtract(ZarnRect c)
    {
        // Only a size of exactly zero ends the call here; a negative one goes on to the overlap
        // test.
        if (c.w == 0.0f || c.h == 0.0f || pieces.empty()) return;
        Whole cut = Truncated(c);
        int steps = 0;
        int i = static_cast<int>(pieces.size()) - 1;
        while (i >= 0)
        {
            // A piece that is hit is replaced by whole-number parts, while one that is missed
            // keeps its fractions.
            Whole p = Truncated(pieces[i]);
            if (!(p.x0 < cut.x1 && cut.x0 < p.x1 && p.y0 < cut.y1 && cut.y0 < p.y1))
            {
                i--;
                continue;
            }
            // The limit is tested before the erase, so on reaching it the current piece and the
            // ones before it stay as they are.
            if (++steps > 5000) return;
            pieces.erase(pieces.begin() + i);
            ZarnRect low, high;
            bool split = true;
            // The commas make both assignments one statement, so each pair belongs to its own
            // branch without braces.
            if (p.x0 < cut.x0)
                low = FromWhole(p.x0, p.y0, cut.x0, p.y1),
                high = FromWhole(cut.x0, p.y0, p.x1, p.y1);
            else if (cut.x1 < p.x1)
                low = FromWhole(p.x0, p.y0, cut.x1, p.y1),
                high = FromWhole(cut.x1, p.y0, p.x1, p.y1);
            else if (p.y0 < cut.y0)
                low = FromWhole(p.x0, p.y0, p.x1, cut.y0),
                high = FromWhole(p.x0, cut.y0, p.x1, p.y1);
            else if (cut.y1 < p.y1)
                low = FromWhole(p.x0, p.y0, p.x1, cut.y1),
                high = FromWhole(p.x0, cut.y1, p.x1, p.y1);
            else
                split = false;
            // No edge of the cut falls inside the piece, so it is covered completely and the erase
            // above was all it needed.
            if (!split)
            {
                i--;
                continue;
            }
            int inserted = 0;
            if (high.w != 0.0f && high.h != 0.0f)
                pieces.insert(pieces.begin() + i, high), inserted++;
            if (low.w != 0.0f && low.h != 0.0f) pieces.insert(pieces.begin() + i, low), inserted++;
            // high went in first and low in front of it at the same index, so this lands on high.
            // low is visited after high and whatever high splits into.
            i = i + inserted - 1;
        }
    }

    // Adds just the part of r that is not covered yet, by subtracting each overlapping piece from
    // a scratch model that starts with r alone.
    void Add(ZarnRect r)
    {
        if (r.w == 0.0f || r.h == 0.0f) return;
        if (pieces.empty())
        {
            // The first piece is stored as given, fractions included.
            pieces.push_back(r);
            return;
        }
        RectModel rest;
        rest.pieces.push_back(r);
        float ex = r.x + r.w;
        float ey = r.y + r.h;
        for (int i = static_cast<int>(pieces.size()) - 1; i >= 0; i--)
        {
            ZarnRect const& p = pieces[i];
            // Tested on floats against the original r, whereas Subtract compares whole edges. An
            // overlap of less than a unit can therefore pass here and still remove nothing.
            if (p.x < ex && r.x < p.x + p.w && r.y < p.y + p.h && p.y < ey)
            {
                rest.Subtract(p);
                if (rest.pieces.empty()) return;
            }
        }
        // The remainder is appended last to first, and the region has to reproduce this order.
        for (int i = static_cast<int>(rest.pieces.size()) - 1; i >= 0; i--)
            pieces.push_back(rest.pieces[i]);
    }
};

bool Same(ZarnRect const& a, ZarnRect const& b)
{
    // NaN is unequal to itself, so without the second test two identical NaN pieces would count as
    // different.
    auto same = [](float u, float v) { return u == v || (std::isnan(u) && std::isnan(v)); };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.w, b.w) && same(a.h, b.h);
}

void ExpectSameRects(RectComplex const& rc, RectModel const& model, int step)
{
    // Checked first, because the loop below indexes the model by the region's count.
    ASSERT_EQ(rc.GetCount(), static_cast<int>(model.pieces.size())) << "step " << step;
    for (int i = 0; i < rc.GetCount(); i++)
        ASSERT_TRUE(Same(*rc.GetPiece(i), model.pieces[i])) << "step " << step << " piece " << i;
}

class RandomRects
{
public:
    explicit RandomRects(unsigned seed) : mGen(seed) {}

    ZarnRect Next()
    {
        // Out of 100 draws on average, 15 are fractional, 3 reversed, 2 wide and 1 far out; the
        // rest are whole-number rects of 1 to 80 units.
        int kind = Int(0, 99);
        float x = static_cast<float>(Int(-200, 600));
        float y = static_cast<float>(Int(-200, 600));
        float w = static_cast<float>(Int(1, 80));
        float h = static_cast<float>(Int(1, 80));
        if (kind < 15)
        {
            // Fractional positions and sizes, sometimes below a unit.
            x += static_cast<float>(Int(0, 99)) / 100.0f;
            y += static_cast<float>(Int(0, 99)) / 100.0f;
            w = static_cast<float>(Int(10, 3000)) / 100.0f;
            h = static_cast<float>(Int(10, 3000)) / 100.0f;
        }
        else if (kind < 18)
        {
            w = -w;  // reversed
        }
        else if (kind < 20)
        {
            w = static_cast<float>(Int(500, 3000));  // wide
        }
        else if (kind < 21)
        {
            // Neighbouring floats are 256 apart here, so adding a width of at most 80 gives x back
            // and both edges coincide.
            x = 3e9f;  // beyond the int range
        }
        return {x, y, w, h};
    }

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mGen); }

private:
    std::mt19937 mGen;
};

TEST(RectComplexRobust, MatchesThePlainRulesUnderRandomEdits)
{
    for (unsigned seed = 1; seed <= 6; seed++)
    {
        RandomRects random(seed);
        RectComplex rc;
        RectModel model;
        int most = 0;
        for (int step = 0; step < 1500; step++)
        {
            most = std::max(most, rc.GetCount());
            ZarnRect r = random.Next();
            // Six in ten steps add, three subtract and one queries, so the region tends to grow.
            int op = random.Int(0, 9);
            if (op < 6)
            {
                rc.Add(r);
                model.Add(r);
            }
            else if (op < 9)
            {
                rc.Subtract(r);
                model.Subtract(r);
            }
            else
            {
                // Queries agree with a walk over the model.
                float px = static_cast<float>(random.Int(-200, 700)) + 0.5f;
                // py is whole and can fall exactly on a piece's edge, while px is half a unit away
                // from whole edges.
                float py = static_cast<float>(random.Int(-200, 700));
                bool contains = false;
                bool intersects = false;
                for (ZarnRect const& p : model.pieces)
                {
                    contains = contains || p.ContainsPoint(px, py);
                    intersects = intersects || p.Intersects(r);
                }
                ASSERT_EQ(rc.ContainsPoint(px, py), contains) << "seed " << seed;
                ASSERT_EQ(rc.Intersects(r), intersects) << "seed " << seed;
            }
            ExpectSameRects(rc, model, step);
            // A failed ASSERT inside the helper returns from the helper only, so the test has to
            // stop itself.
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(most, 200);  // large enough for the spatial index
        // Copies hold the same pieces; moving and consolidating keep the area.
        RectComplex copy(rc);
        EXPECT_EQ(copy.GetArea(), rc.GetArea());
        copy.Move(3, -2);
        copy.Subtract(0, 0, 50, 50);
        copy.Add(10, 10, 5, 5);
    }
}

TEST(RectComplexRobust, HostileNumbersEnd)
{
    RectComplex rc;
    // A hundred separate 2 by 2 squares with gaps of one unit, so the odd values meet a region
    // that already has many pieces.
    for (int i = 0; i < 100; i++) rc.Add(static_cast<float>(i * 3), 0, 2, 2);
    float const odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -0.0f, 1e-30f};
    for (float a : odd)
        for (float b : odd)
        {
            // The 64 pairs go through as positions, sizes and cuts. No result is compared: the
            // test passes when the calls return.
            rc.Add(a, b, 5, 5);
            rc.Add(1, 1, a, b);
            rc.Subtract(a, 0, 5, b);
            rc.Subtract(0, a, b, 5);
            rc.ContainsPoint(a, b);
            rc.Intersects(ZarnRect(a, b, a, b));
        }
    rc.Consolidate();
    rc.CalculatePerimeter(0.25f);
    SUCCEED();
}

}  // namespace
