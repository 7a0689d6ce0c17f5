// The kind numbers of object messages and the per-kind steps shared by the object message
// reader and writer (object_messages.cpp, object_kinds.cpp).
#pragma once

#include "levels/object_messages.h"

class Player;
class ProtoWriter;
class World;

enum ObjectKind : int
{
    kKindPickup = 20,
    kKindComputron = 21,
    kKindRedGuy = 22,
    kKindBlueGuy = 23,
    kKindDrip = 24,
    kKindAcid = 25,
    kKindBoss = 26,
    kKindComputer = 27,
    kKindRedBoss = 28,
    kKindRedBaby = 29,
    kKindTelematic = 30,
    kKindTelematicSlot = 31,
    kKindTelepad = 32,
    kKindDripBoss = 33,
    kKindAcidBurner = 34,
    kKindGunTarget = 35,
    kKindGreenguy = 36,
    kKindBuzzoid = 37,
    kKindCoin = 38,
    kKindLever = 39,
    kKindRadio = 40,
    kKindPhage = 41,
    kKindMonsterEnergy = 42,
    kKindEnergyBolt = 43,
    kKindLazor = 44,
    kKindAcidBurnerDone = 45,
    kKindCrate = 46,
    kKindCrateButton = 47,
    kKindFirst = 20,
    kKindLast = 47,
};

// Sets every field the kind message of this kind carries to its empty value.
void ClearKind(int kind, Player* object);
// Writes the body of the object's kind message.
void WriteKindBody(ProtoWriter& w, int kind, World& world, Player* object,
                   ObjectIndices const& indices);
// The kind number an object is written with; 0 when it has none.
int KindOfObject(Player const* object);
