/*
 * Runs a coin through two phases told apart by rise. While rise is 0, Update looks for the robot,
 * and on contact counts the coin, posts the message and makes rise negative. From the next tick on
 * it climbs and glows until it is killed, and Draw shows both from the same fields.
 */
#include "game/items/coin.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/zarn_random.h"
#include "engine/zarn_string.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"

Coin::Coin()
{
    typeId = kTypeCoin;
    hitPoints = 1;
    monster = false;
    spinFrame = static_cast<float>(kSpinFrames) * gRandom.Fraction();
}

void Coin::SetSpinFrame(float value)
{
    spinFrame = value >= 0.0f && value < static_cast<float>(kSpinFrames) ? value : 0.0f;
}

ZarnRect Coin::ReachRect(ZarnRect r)
{
    // Grows the box evenly about its centre: (100, 100, 20, 20) becomes (87.5, 92.5, 45, 35).
    return ZarnRect(r.x - 12.5f, r.y - 7.5f, r.w + 25.0f, r.h + 15.0f);
}

void Coin::Update()
{
    World& world = *gWorld;
    spinFrame += 0.2f;
    if (rise != 0.0f)
    {
        spinFrame += 0.1f;
        rise -= 5.0f;
        // From -1 the rise reaches -46 on the ninth tick and -51 on the tenth, the first value
        // past the limit.
        if (rise < -50.0f) Kill();
        glow = std::min(glow + 0.1f, 1.0f);
    }
    else if (world.robot && ReachRect(world.robot->CollisionBox()).Intersects(CollisionBox()))
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndGotCoin, 1.0f, 1.0f);
        // Any value but 0 marks the coin as taken, so it cannot be counted again next tick.
        rise = -1.0f;
        int n = world.coinsTaken + 1;
        // The stored count stops at the total, but the choice of message uses n: of ten coins the
        // ninth shows 9/10 and the tenth takes the other branch.
        world.coinsTaken = std::min(n, world.coinsTotal);
        if (n < world.coinsTotal)
        {
            world.AddMessage(Sprintf("%d/%d", world.coinsTaken, world.coinsTotal), "BITCOIN!",
                             0.0f);
        }
        else
        {
            world.AddMessage("ALL THE BITCOINS!", "", 0.0f);
            world.coinCheckCountdown = 50;
        }
    }
    // One subtraction is enough, as a tick adds at most about 0.3: 3.9 goes to 4.1 and back to
    // 0.1.
    if (spinFrame >= static_cast<float>(kSpinFrames)) spinFrame -= static_cast<float>(kSpinFrames);
}

void Coin::Draw()
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Array<Sprite>& strip = gBundle_Play->mCoin;
    int frame = spinFrame >= 0.0f && spinFrame < static_cast<float>(kSpinFrames)
                    ? static_cast<int>(spinFrame)
                    : 0;
    if (frame >= strip.Size()) return;
    Sprite& sprite = strip[frame];
    sprite.Center(position.x, position.y + rise);
    // Draws the sprite a second time in white, with glow as its opacity, then restores colour and
    // mode for whatever is drawn next.
    if (glow != 0.0f)
    {
        Graphics& g = *gGraphicsPtr;
        g.RenderWhite(true);
        g.SetColor(1, 1, 1, glow);
        sprite.Center(position.x, position.y + rise);
        g.SetColor(1, 1, 1, 1);
        g.RenderWhite(false);
    }
}

// --- The older save form ---

namespace
{

// Sync and Fields share this table, so a field added here reaches both.
constexpr KindField kCoinFields[] = {
    Field<&Coin::spinFrame>("spinFrame", 0, 1).Look(),
    Field<&Coin::rise>("rise", 0, 2),
    Field<&Coin::glow>("glow", 0, 3).Physics2().Look(),
};

}  // namespace

void Coin::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kCoinFields);
}

std::span<KindField const> Coin::Fields() const
{
    return kCoinFields;
}
