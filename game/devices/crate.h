// Crate: the 40 x 40 pushable box of physics-2 levels (type id 28).
//
// A crate is pushed sideways by a robot with the tracks app (Robot::PushCrate), carried by
// belts, tips off an edge when less than one unit of it still rests on something, falls when
// nothing holds it, sinks into goo and disappears, carries the robot, goal items, red guys and
// other crates that stand on it, and pushes aside or crushes what it moves or falls into.
// Crates stack: a crate is footing for the crates above it.
//
// Every crate is in the world's main object list and, from its construction to its
// destruction, in the world's crate list (World::crates, in creation order).
//
// Its sources:
//   crate.cpp          construction, the tick, support, belts, falling, sinking, crushing, drawing
//   crate_sliding.cpp  the sideways machinery: room, footing, tipping off edges, the slide and
//                      the riders that move with it
//
// Geometry: the crate's square is L = x - 20, T = y - 20, R = L + 40, B = T + 40; columns and
// rows are floor(v / 40); the crate covers the columns floor((L + 0.01) / 40) to
// floor((R - 0.01) / 40); its bottom lies on a grid line when it is within 0.01 of one, and the
// row under the crate is then the row below that line.
//
// Simulation code: single precision in the order written; nothing here draws a random number
// from gPhysicsRand.
#pragma once

#include <utility>
#include <vector>

#include "game/world/player.h"

class Crate : public Player
{
public:
    // The crate's half size and the tolerances of its geometry.
    static constexpr float kHalf = 20.0f;
    static constexpr float kSize = 40.0f;
    static constexpr float kEpsilon = 0.01f;

    // Type id 28, a 40 x 40 collision square centred on the position; enters the world's
    // crate list when a world exists.
    Crate();
    // Leaves the world's crate list and clears the robot's pushed crate when it is this one.
    ~Crate() override;

    // --- Object ---
    void Update() override;
    void Draw() override;

    // --- Player ---
    // A crate has no foot probe of the base kind: belts are read by BeltUnder.
    void CheckMyFeet() override {}

    // --- Support, belts, falling and sinking (crate.cpp) ---
    // Whether the crate rests on something; through gooOnly (when not null) whether that is goo
    // alone.
    bool Supported(bool* gooOnly);
    // The mean belt speed under the crate (positive towards +x); the first belt code met
    // through code.
    float BeltUnder(int* code);
    // One falling step.
    void Fall();
    // One sinking step.
    void Sink();
    // Clears the area into which a crate moved: pushes aside (when pushing, along dir) or
    // crushes the robot and the monsters there. Uses no state of this crate.
    void Crush(ZarnRect area, bool pushing, float dir);
    // Ends a push: push speed 0, and the robot's pushed crate cleared when it is this one.
    void EndPush();

    // --- Sideways movement (crate_sliding.cpp) ---
    // The free distance, 0 to |dx|, that the crate can move by dx.
    float Room(float dx);
    // The merged footing intervals of the crate's bottom edge for its left edge sweeping
    // between a and b.
    void Footing(float a, float b, std::vector<std::pair<float, float>>& out);
    // The signed distance the left edge must move along dx (at most dx) to reach a position
    // without footing; that position through edge (when not null).
    float FreeX(float dx, float* edge);
    // Tips a crate that rests on less than one unit off its edge.
    void SlideOff();
    // Moves the crate sideways by dx, pushing, crushing and carrying; the signed distance moved.
    float Slide(float dx);
    // Appends the objects standing on this crate.
    void RidersOf(std::vector<Player*>& out);

    // --- Geometry ---
    float Left() const { return position.x - kHalf; }
    float Top() const { return position.y - kHalf; }
    float Right() const { return Left() + kSize; }
    float Bottom() const { return Top() + kSize; }
    // The crate's 40 x 40 square.
    ZarnRect Square() const { return ZarnRect(Left(), Top(), kSize, kSize); }
    // Not killed.
    bool Live() const { return !IsKilled(); }
    // Sinking into goo.
    bool Sinking() const { return sinkDepth > 0.0f; }

    // The saved fields (kind_fields.h): the kind message only, as the older form has no crates.
    std::span<KindField const> Fields() const override;

    // --- State, in declaration order ---
    // -1, 0 or +1: the direction the robot pushes the crate; honoured only while the robot's
    // pushed crate is this crate.
    float pushSpeed = 0.0f;
    // The crate fell on the last tick on which it had no support.
    bool falling = false;
    // Units per tick of the current fall.
    float fallSpeed = 0.0f;
    // Distance fallen since the last landing; chooses the landing sound.
    float fallDistance = 0.0f;
    // Units sunk into goo; 0 while not sinking.
    float sinkDepth = 0.0f;
    // The belt block code (59 or 60) the crate rides, 0 off belts.
    int beltCode = 0;
};

// floor(v / 40) as a cell number; values outside the int range (and NaN) give INT_MIN.
int CrateCell(float v);
