#include "shell/zarn_wipe.h"

#include <algorithm>
#include <cstdint>

#include "app/zarn_app.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "engine/zarn_truncate.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"
#include "shell/zarn_titlebox.h"

namespace
{

// Draws every index i >= start in list order: the under tile first, then the tinted tile.
void DrawTiles(std::vector<ZarnPoint> const& tiles, int from, int to)
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Sprite& under = gBundle_Play->mWipeB;
    Sprite& tile = gBundle_Play->mWipeA;
    for (int i = from; i < to; i++) under.DrawScaled(tiles[i].x + 5.0f, tiles[i].y + 5.0f, 0.5f);
    for (int i = from; i < to; i++)
    {
        gGraphicsPtr->SetColor(0.75f + 0.25f * WipeTint(i + 1), 1.0f, 1.0f, 1.0f);
        tile.DrawScaled(tiles[i].x + 5.0f, tiles[i].y + 5.0f, 0.5f);
    }
}

}  // namespace

bool IsOnScreen(CPU const* cpu)
{
    CPUManager* children = gAppPtr ? gAppPtr->mChildren : nullptr;
    if (!cpu || !children) return false;
    for (int i = 0; i < children->GetCount(); i++)
        if (children->GetCPU(i) == cpu) return true;
    return false;
}

float WipeTint(int k)
{
    // Unsigned 32-bit arithmetic throughout: the shifts and the negation wrap and are defined
    // for every tile number; the right shift copies the sign bit as a signed shift would.
    uint32_t u = static_cast<uint32_t>(k);
    u ^= u << 21;
    uint32_t fill = (u & 0x80000000u) ? ~(0xFFFFFFFFu >> 11) : 0u;
    u ^= (u >> 11) | fill;
    u ^= u << 4;
    uint32_t magnitude = (u & 0x80000000u) ? (0u - u) : u;
    uint32_t v = (magnitude * 174575567u) & 0x3fffffffu;
    return static_cast<float>(v % 1000000u) / 1000000.0f;
}

Transition::Transition(CPU* from, CPU* to)
    : mFrom(from), mTo(to), mFromOnScreen(IsOnScreen(from)), mToOnScreen(IsOnScreen(to))
{
    int width = 0;
    int height = 0;
    if (gGraphicsPtr)
    {
        ZarnPoint margin = gGraphicsPtr->GetReservedMargins();
        width = TruncateToInt(static_cast<float>(gGraphicsPtr->GetPageWidth()) - margin.x);
        height = TruncateToInt(static_cast<float>(gGraphicsPtr->GetPageHeight()) - margin.y);
    }
    Resize(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    if (gAppPtr) gAppPtr->AddCPU(this);
    if (width >= -9 && height >= -9)
    {
        for (int c = 0; c <= width / 10; c++)
            for (int r = 0; r <= height / 10; r++)
                mTiles.push_back(
                    ZarnPoint(10.0f * static_cast<float>(c), 10.0f * static_cast<float>(r)));
    }
    // Shuffled with the global generator only; the physics generator stays untouched.
    int n = static_cast<int>(mTiles.size());
    if (n >= 2)
    {
        for (int i = 0; i < n; i++)
        {
            // Draws until the index differs from i; a generator that never left its zero state
            // (never seeded) would draw the same index forever, so the redraws are bounded.
            int j = i;
            for (int draw = 0; j == i && draw < 1000; draw++) j = gRand->Get(n);
            if (j == i) j = (i + 1) % n;
            std::swap(mTiles[i], mTiles[j]);
        }
    }
}

Transition::~Transition() = default;

void Transition::RaiseToTop()
{
    CPUManager* children = gAppPtr ? gAppPtr->mChildren : nullptr;
    if (!children) return;
    int count = children->GetCount();
    int self = -1;
    for (int i = 0; i < count; i++)
        if (children->GetCPU(i) == this) self = i;
    if (self < 0 || self == count - 1) return;
    // The wipe trades places with the last child (the new screen, just added) instead of
    // leaving and joining the list: the application may be walking its children right now,
    // and a removal would make the walk miss the child after the wipe. The walk then comes
    // round to the wipe a second time in this pass; that visit is not an update.
    bool inPass = children->GetCurrentObject() == static_cast<Object*>(this);
    children->Swap(self, count - 1);
    mRevisitDue = inPass;
}

void Transition::Update()
{
    // Moving to the top during the application's pass over its children brings the wipe round
    // a second time in that pass: that visit is not an update.
    if (mRevisitDue)
    {
        mRevisitDue = false;
        return;
    }
    // A screen that was one of the application's when the wipe began and has gone since (the
    // pause menu with its level, a dialog closed another way) may be deleted: it is forgotten,
    // never touched. A screen leaves the list an update before it is deleted.
    if (mFrom && mFromOnScreen && !IsOnScreen(mFrom)) mFrom = nullptr;
    if (mTo && mToOnScreen && !IsOnScreen(mTo)) mTo = nullptr;
    float step = 0.075f;
    if (mProgress >= 1.0f && static_cast<double>(mProgress) < 1.05) step = 0.01f;
    float old = mProgress;
    mProgress = std::min(2.0f, mProgress + step);
    if (gMath.CrossTheshold(old, mProgress, 1.0f))
    {
        if (gTitleBox) gTitleBox->Kill();
        if (mFrom) mFrom->Kill();
        if (gAppPtr)
        {
            // The new screen is added once (a screen already among the children stays where it
            // is); the wipe moves back on top of it.
            if (mTo && mTo->mParent != gAppPtr) gAppPtr->AddCPU(mTo);
            RaiseToTop();
        }
    }
    if (mProgress >= 2.0f) Kill();
}

void Transition::Draw()
{
    int n = static_cast<int>(mTiles.size());
    if (mProgress <= 1.0f)
    {
        float p4 = mProgress * mProgress * mProgress * mProgress;
        float s = cr_sinf(p4 * 90.0f * gMath.mPI / 180.0f);
        int m = TruncateToInt(static_cast<float>(n) * s);
        DrawTiles(mTiles, 0, std::min(std::max(m, 0), n));
    }
    else
    {
        int f = TruncateToInt(static_cast<float>(n) * (mProgress - 1.0f));
        if (f < n) DrawTiles(mTiles, std::max(f, 0), n);
    }
    if (gGraphicsPtr) gGraphicsPtr->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}
