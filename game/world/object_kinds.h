// The kinds of game object, one row each: the class's type id (written before its state in
// saves), its kind number (the field of an object message that carries its own state), its name
// and the factory that makes an empty object of it. The object the factory makes gives the
// class's field table (Player::Fields, game/world/kind_fields.h).
//
// Everything that lists the kinds walks these rows: World::CreatePlayerByID, the object messages
// (levels/object_messages.h: kind numbers, names, which objects are written), the menu page's
// list of kinds (object_kinds_maker) and the tests of every kind's table. Adding a kind is one
// row here (game/world/object_kinds.cpp) plus its class; see docs/game-code.md.
#pragma once

#include <span>

class Player;

struct ObjectKind
{
    int number;         // the kind number of its object messages (20-47); 0: it has none
    int typeId;         // the class's type id (PlayerType, game/world/block_codes.h)
    char const* name;   // the class's name
    Player* (*make)();  // a new object of the class, in no list
    bool done = false;  // a finished acid burner: read back done, its message carries nothing
};

// Every row: the kinds without a kind number first, then in kind-number order.
std::span<ObjectKind const> ObjectKinds();
// The row of a kind number; null when no kind has it.
ObjectKind const* KindOfNumber(int number);
// The row that makes a type id's class (the first, where a class has two); null for none.
ObjectKind const* KindOfTypeId(int typeId);
