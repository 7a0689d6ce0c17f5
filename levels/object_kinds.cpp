// Object kind messages: the body of an object message's kind field, the state that each class
// adds to the Player base (see object_messages.h for the outer fields and the kind numbers).
//
// Per kind: the fields it carries are set to their empty values before reading (ClearKind), so
// that a field the writer left out reads back as the value that made it leave the field out;
// class fields no message carries keep their constructor's values.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/acid_burner.h"
#include "game/blue_boss.h"
#include "game/blue_guy.h"
#include "game/block_codes.h"
#include "game/buzzoid.h"
#include "game/computer.h"
#include "game/computron.h"
#include "game/crate.h"
#include "game/crate_button.h"
#include "game/drip.h"
#include "game/drip_boss.h"
#include "game/energy_bolt.h"
#include "game/greenguy.h"
#include "game/gun_target.h"
#include "game/lazor.h"
#include "game/lever.h"
#include "game/phage.h"
#include "game/pickup.h"
#include "game/radio.h"
#include "game/red_baby.h"
#include "game/red_boss.h"
#include "game/red_guy.h"
#include "game/teleporter_pad.h"
#include "game/teleporter_slot.h"
#include "game/teleporter_telematic.h"
#include "game/kind_fields.h"
#include "game/world.h"
#include "levels/internal/message_fields.h"
#include "levels/internal/object_kinds.h"
#include "levels/object_messages.h"
#include "levels/proto_wire.h"

using namespace msg;

namespace
{

String ToEngineString(std::string_view bytes)
{
    String s("");
    if (!bytes.empty()) s.Concatenate(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

// --- The field-table walker ---

// The table of the kind's fields; a finished burner (kind 45) carries none.
std::span<KindField const> KindTable(int kind, Player* object)
{
    if (kind == kKindAcidBurnerDone) return {};
    return object->Fields();
}

void ClearField(KindField const& f, Player* o)
{
    if (f.number == 0 || f.required) return;
    switch (f.type)
    {
    case FieldType::Float: f.Of<float>(o) = 0.0f; break;
    case FieldType::Int: f.Of<int>(o) = 0; break;
    case FieldType::Bool: f.Of<bool>(o) = false; break;
    case FieldType::Int8: f.Of<int8_t>(o) = 0; break;
    case FieldType::UInt8: f.Of<uint8_t>(o) = 0; break;
    case FieldType::Point: f.Of<ZarnPoint>(o) = ZarnPoint(0.0f, 0.0f); break;
    case FieldType::GridPoint: f.Of<IPoint>(o) = IPoint(0, 0); break;
    case FieldType::FloatPair:
        static_cast<float*>(f.at(o))[0] = 0.0f;
        static_cast<float*>(f.at(o))[1] = 0.0f;
        break;
    case FieldType::Text: f.Of<String>(o) = String(""); break;
    case FieldType::DropList: f.Of<std::vector<Drip::VirtualDrop>>(o).clear(); break;
    case FieldType::DripLink: f.Of<Drip*>(o) = nullptr; break;
    }
}

// Reads the reader's current field into the object (or the record); false when a checked
// value is refused, which leaves the field as it was.
bool ReadField(KindField const& f, ProtoReader& r, Player* o, ReadObject& record)
{
    switch (f.wire)
    {
    case FieldWire::Code:
    {
        uint32_t v = r.UInt32();
        if (!f.check.Allows(v)) return false;
        f.Of<int>(o) = static_cast<int>(v - static_cast<uint32_t>(f.bias));
        return true;
    }
    case FieldWire::DripIndex: record.dripIndex = r.UInt32(); return true;
    case FieldWire::MachineCell:
        record.machineCell = GetGridPoint(r);
        record.machineCellGiven = true;
        return true;
    case FieldWire::MachineCellDiffers: record.machineCellDiffers = r.Bool(); return true;
    case FieldWire::Plain:
    case FieldWire::LevelText: break;
    }
    switch (f.type)
    {
    case FieldType::Float: f.Of<float>(o) = r.Float(); break;
    case FieldType::Int: f.Of<int>(o) = r.Int32(); break;
    case FieldType::Bool: f.Of<bool>(o) = r.Bool(); break;
    case FieldType::Int8: f.Of<int8_t>(o) = static_cast<int8_t>(r.Int32()); break;
    case FieldType::UInt8: f.Of<uint8_t>(o) = static_cast<uint8_t>(r.Int32()); break;
    case FieldType::Point: f.Of<ZarnPoint>(o) = GetPoint(r); break;
    case FieldType::GridPoint: f.Of<IPoint>(o) = GetGridPoint(r); break;
    case FieldType::FloatPair:
    {
        ZarnPoint p = GetPoint(r);
        static_cast<float*>(f.at(o))[0] = p.x;
        static_cast<float*>(f.at(o))[1] = p.y;
        break;
    }
    case FieldType::Text: f.Of<String>(o) = ToEngineString(r.Bytes()); break;
    case FieldType::DropList:
    {
        // One drop per field, appended; fields other than 1 and 2 inside it are skipped.
        Drip::VirtualDrop drop;
        ProtoReader sub = r.Message();
        while (sub.Next())
        {
            if (sub.Field() == 1) drop.birthTick = sub.Int32();
            else if (sub.Field() == 2) drop.energyLevel = sub.Int32();
        }
        f.Of<std::vector<Drip::VirtualDrop>>(o).push_back(drop);
        break;
    }
    case FieldType::DripLink: break;
    }
    return true;
}

void WriteField(ProtoWriter& w, KindField const& f, World& world, Player* o, ObjectIndices const& indices)
{
    int n = f.number;
    switch (f.wire)
    {
    case FieldWire::Code: PutUInt(w, n, static_cast<uint32_t>(f.Of<int>(o)) + static_cast<uint32_t>(f.bias)); return;
    case FieldWire::DripIndex:
    {
        Drip* owner = f.Of<Drip*>(o);
        if (!owner) return;
        auto found = indices.index.find(owner);
        if (found != indices.index.end()) PutUInt(w, n, found->second + 1);
        return;
    }
    case FieldWire::MachineCell:
    {
        auto found = indices.padMachineCell.find(o);
        if (found != indices.padMachineCell.end()) PutGridPointAlways(w, n, found->second);
        return;
    }
    case FieldWire::MachineCellDiffers:
    {
        auto found = indices.padMachineCell.find(o);
        bool held = found != indices.padMachineCell.end();
        PutBool(w, n, !held || !(f.Of<IPoint>(o) == found->second));
        return;
    }
    case FieldWire::LevelText:
    {
        // The level's text for the object's cell when the object has not fetched it yet, so
        // the written world keeps the text without a list of texts of its own.
        String const& own = f.Of<String>(o);
        String text = own.Len() > 0 ? own : world.GetRadioMessage(o->cell);
        if (text.Len() > 0) w.Bytes(n, std::string_view(text.c(), static_cast<size_t>(text.Len())));
        return;
    }
    case FieldWire::Plain: break;
    }
    switch (f.type)
    {
    case FieldType::Float: PutFloat(w, n, f.Of<float>(o)); break;
    case FieldType::Int: PutInt(w, n, f.Of<int>(o)); break;
    case FieldType::Bool: PutBool(w, n, f.Of<bool>(o)); break;
    case FieldType::Int8: PutInt(w, n, f.Of<int8_t>(o)); break;
    case FieldType::UInt8: PutInt(w, n, f.Of<uint8_t>(o)); break;
    case FieldType::Point: PutPoint(w, n, f.Of<ZarnPoint>(o)); break;
    case FieldType::GridPoint: PutGridPoint(w, n, f.Of<IPoint>(o)); break;
    case FieldType::FloatPair:
    {
        auto const* pair = static_cast<float const*>(f.at(o));
        PutPoint(w, n, ZarnPoint(pair[0], pair[1]));
        break;
    }
    case FieldType::Text:
    {
        String const& text = f.Of<String>(o);
        if (text.Len() > 0) w.Bytes(n, std::string_view(text.c(), static_cast<size_t>(text.Len())));
        break;
    }
    case FieldType::DropList:
        // Every drop is written, also one whose values are both 0 (an empty submessage).
        for (Drip::VirtualDrop const& drop : f.Of<std::vector<Drip::VirtualDrop>>(o))
        {
            ProtoWriter sub(w, n, true);
            PutInt(sub, 1, drop.birthTick);
            PutInt(sub, 2, drop.energyLevel);
        }
        break;
    case FieldType::DripLink: break;
    }
}

int LastNumber(std::span<KindField const> fields)
{
    int last = 0;
    for (KindField const& f : fields) last = std::max(last, f.number);
    return last;
}

// --- Kind 22 RedGuy and kind 28 RedBoss ---

void ClearRedGuy(RedGuy* o)
{
    o->direction = 0.0f;
    o->walkPhase = 0.0f;
    o->bobPhase = 0.0f;
    o->bobSpeed = 0.0f;
    o->dying = false;
    o->deathCountdown = 0;
    o->hatched = false;
    o->spareInt = 0;
    o->falling = false;
    o->fallSpeed = 0.0f;
    o->stepPhase = 0;
    o->familyId = 0;
    o->killedWithFamily = false;
}

void WriteRedGuy(ProtoWriter& w, RedGuy const* o)
{
    PutFloat(w, 1, o->direction);
    PutFloat(w, 2, o->walkPhase);
    PutFloat(w, 3, o->bobPhase);
    PutFloat(w, 4, o->bobSpeed);
    PutBool(w, 5, o->dying);
    PutInt(w, 6, o->deathCountdown);
    PutBool(w, 7, o->hatched);
    PutInt(w, 8, o->spareInt);
    PutBool(w, 9, o->falling);
    PutFloat(w, 10, o->fallSpeed);
    PutInt(w, 11, o->stepPhase);
    PutInt(w, 12, o->familyId);
    PutBool(w, 13, o->killedWithFamily);
}

void ReadRedGuyField(ProtoReader& r, RedGuy* o)
{
    switch (r.Field())
    {
    case 1: o->direction = r.Float(); break;
    case 2: o->walkPhase = r.Float(); break;
    case 3: o->bobPhase = r.Float(); break;
    case 4: o->bobSpeed = r.Float(); break;
    case 5: o->dying = r.Bool(); break;
    case 6: o->deathCountdown = r.Int32(); break;
    case 7: o->hatched = r.Bool(); break;
    case 8: o->spareInt = r.Int32(); break;
    case 9: o->falling = r.Bool(); break;
    case 10: o->fallSpeed = r.Float(); break;
    case 11: o->stepPhase = r.Int32(); break;
    case 12: o->familyId = r.Int32(); break;
    case 13: o->killedWithFamily = r.Bool(); break;
    default: break;
    }
}

}  // namespace

void ClearKind(int kind, Player* object)
{
    if (!KindTable(kind, object).empty() || kind == kKindAcidBurnerDone)
    {
        for (KindField const& f : KindTable(kind, object)) ClearField(f, object);
        return;
    }
    switch (kind)
    {
    case kKindPickup: break;  // the kind is set only by its field 1
    case kKindComputron:
    {
        auto* o = static_cast<Computron*>(object);
        o->active = false;
        o->robotWasInside = false;
        break;
    }
    case kKindRedGuy: ClearRedGuy(static_cast<RedGuy*>(object)); break;
    case kKindRedBoss:
    {
        auto* o = static_cast<RedBoss*>(object);
        ClearRedGuy(o);
        o->eggTimer = 0;
        o->eggPause = 0;
        break;
    }
    case kKindBlueGuy:
    {
        auto* o = static_cast<BlueGuy*>(object);
        o->verticalSpeed = 0.0f;
        o->dying = false;
        o->deathCountdown = 0;
        break;
    }
    case kKindDrip:
    {
        auto* o = static_cast<Drip*>(object);
        o->waitTimer = 0;
        o->dripTimer = 0;
        o->dying = false;
        o->deathCountdown = 0;
        o->ceilingPhase = 0;
        o->virtualDrops.clear();
        break;
    }
    case kKindAcid:
    {
        auto* o = static_cast<Acid*>(object);
        o->fallSpeed = 0.0f;
        o->owner = nullptr;
        o->hitRobot = false;
        break;
    }
    case kKindBoss:
    {
        auto* o = static_cast<Boss*>(object);
        o->direction = 0.0f;
        o->speedFactor = 0.0f;
        o->speedHold = 0;
        o->dying = false;
        o->deathCountdown = 0;
        o->shotTimer = 0;
        o->falling = false;
        o->fallSpeed = 0.0f;
        break;
    }
    case kKindComputer:
    {
        auto* o = static_cast<Computer*>(object);
        o->hacked = false;
        o->hackCountdown = 0;
        break;
    }
    case kKindRedBaby:
    {
        auto* o = static_cast<RedBaby*>(object);
        o->velocity = ZarnPoint(0.0f, 0.0f);
        o->fallAcceleration = 0.0f;
        o->bounces = 0;
        o->familyId = 0;
        break;
    }
    case kKindTelematic:
    {
        auto* o = static_cast<Telematic*>(object);
        o->slotsNeeded = 0;
        o->crystals = 0;
        o->on = false;
        o->lastPadCell = IPoint(0, 0);
        break;
    }
    case kKindTelematicSlot:
    {
        auto* o = static_cast<Telematic_Slot*>(object);
        o->filled = false;
        o->hubCell = IPoint(0, 0);
        o->robotNear = false;
        break;
    }
    case kKindTelepad:
    {
        auto* o = static_cast<Telepad*>(object);
        o->exitSide = 0;
        o->powered = false;
        o->hubCell = IPoint(0, 0);
        o->charge = 0.0f;
        o->cooldown = 0;
        break;
    }
    case kKindDripBoss:
    {
        auto* o = static_cast<DripBoss*>(object);
        o->heading = ZarnPoint(0.0f, 0.0f);
        o->speed = 0.0f;
        o->speedDecay = 0.0f;
        o->directionScale = ZarnPoint(0.0f, 0.0f);
        o->spare[0] = 0.0f;
        o->spare[1] = 0.0f;
        o->bumpCount = 0;
        o->dripTimer = 0;
        o->dripInterval = 0;
        o->dying = false;
        o->deathCountdown = 0;
        break;
    }
    case kKindAcidBurner:
    {
        auto* o = static_cast<AcidBurner*>(object);
        o->originCell = IPoint(0, 0);
        o->hasMelted = false;
        o->stepCounter = 0;
        o->mode = 0;
        o->verticalSpeed = 0.0f;
        o->meltsLeft = 0;
        o->explodeCountdown = 0;
        o->heat = 0.0f;
        o->phase = 0;
        break;
    }
    case kKindGunTarget:
    {
        auto* o = static_cast<GunTarget*>(object);
        o->armed = false;
        o->hitCountdown = 0;
        break;
    }
    case kKindGreenguy:
    {
        auto* o = static_cast<Greenguy*>(object);
        o->stalkLength = 0.0f;
        o->stalkTarget = 0.0f;
        o->holdTimer = 0;
        o->dying = false;
        o->floorPhase = 0;
        break;
    }
    case kKindBuzzoid:
    {
        auto* o = static_cast<Buzzoid*>(object);
        o->direction = 0.0f;
        o->speed = 0.0f;
        o->turnPause = 0;
        o->firstMove = false;
        o->dying = false;
        o->deathCountdown = 0;
        break;
    }
    case kKindLever:
    {
        auto* o = static_cast<Lever*>(object);
        o->on = false;
        o->touched = false;
        break;
    }
    case kKindRadio: static_cast<Radio*>(object)->radioText = String(""); break;
    case kKindPhage:
    {
        auto* o = static_cast<Phage*>(object);
        o->heading = 0.0f;
        o->speed = 0.0f;
        o->topSpeed = 0.0f;
        o->turnRate = 0.0f;
        o->chasing = 0;
        o->awakeTimer = 0;
        o->size = 0.0f;
        o->mouth = 0;
        o->nibblePhase = 0;
        o->bloat = 0.0f;
        break;
    }
    case kKindEnergyBolt: static_cast<EnergyBolt*>(object)->velocity = ZarnPoint(0.0f, 0.0f); break;
    case kKindLazor:
    {
        auto* o = static_cast<Lazor*>(object);
        o->direction = 0.0f;
        o->speedFactor = 0.0f;
        o->hitCountdown = 0;
        o->explozor = false;
        o->lazorPower = 0;
        o->dying = false;
        break;
    }
    case kKindCrate:
    {
        auto* o = static_cast<Crate*>(object);
        o->pushSpeed = 0.0f;
        o->falling = false;
        o->fallSpeed = 0.0f;
        o->sinkDepth = 0.0f;
        o->beltCode = 0;
        o->fallDistance = 0.0f;
        break;
    }
    case kKindCrateButton: static_cast<CrateButton*>(object)->pressed = false; break;
    default: break;  // Coin, MonsterEnergy, a finished burner: no fields of their own
    }
}

bool ReadKind(ProtoReader r, int kind, Player* object, ReadObject& record)
{
    std::span<KindField const> table = KindTable(kind, object);
    if (!table.empty() || kind == kKindAcidBurnerDone)
    {
        std::vector<bool> given(static_cast<size_t>(LastNumber(table)) + 1, false);
        while (r.Next())
        {
            int f = r.Field();
            for (KindField const& field : table)
            {
                if (field.number != f) continue;
                if (!ReadField(field, r, object, record)) return false;
                given[static_cast<size_t>(f)] = true;
            }
        }
        // A message that leaves out a required field (a pickup's kind) would keep a value no
        // message can carry: it is refused like a value out of range.
        for (KindField const& field : table)
            if (field.required && !given[static_cast<size_t>(field.number)]) return false;
        return true;
    }
    bool pickupKindGiven = false;
    while (r.Next())
    {
        int f = r.Field();
        switch (kind)
        {
        case kKindPickup:
            if (f == 1)
            {
                uint32_t v = r.UInt32();
                if (v < 1 || v > static_cast<uint32_t>(Pickup::kKindCount)) return false;
                static_cast<Pickup*>(object)->kind = static_cast<int>(v) - 1;
                pickupKindGiven = true;
            }
            break;
        case kKindComputron:
        {
            auto* o = static_cast<Computron*>(object);
            if (f == 1) o->active = r.Bool();
            else if (f == 2) o->robotWasInside = r.Bool();
            break;
        }
        case kKindRedGuy: ReadRedGuyField(r, static_cast<RedGuy*>(object)); break;
        case kKindRedBoss:
        {
            auto* o = static_cast<RedBoss*>(object);
            if (f == 14) o->eggTimer = r.Int32();
            else if (f == 15) o->eggPause = r.Int32();
            else ReadRedGuyField(r, o);
            break;
        }
        case kKindBlueGuy:
        {
            auto* o = static_cast<BlueGuy*>(object);
            if (f == 1) o->verticalSpeed = r.Float();
            else if (f == 2) o->dying = r.Bool();
            else if (f == 3) o->deathCountdown = r.Int32();
            break;
        }
        case kKindDrip:
        {
            auto* o = static_cast<Drip*>(object);
            switch (f)
            {
            case 1: o->waitTimer = r.Int32(); break;
            case 2: o->dripTimer = r.Int32(); break;
            case 3: o->dying = r.Bool(); break;
            case 4: o->deathCountdown = r.Int32(); break;
            case 5: o->ceilingPhase = r.Int32(); break;
            case 6:
            {
                Drip::VirtualDrop drop;
                ProtoReader sub = r.Message();
                while (sub.Next())
                {
                    if (sub.Field() == 1) drop.birthTick = sub.Int32();
                    else if (sub.Field() == 2) drop.energyLevel = sub.Int32();
                }
                o->virtualDrops.push_back(drop);
                break;
            }
            default: break;
            }
            break;
        }
        case kKindAcid:
        {
            auto* o = static_cast<Acid*>(object);
            if (f == 1) o->fallSpeed = r.Float();
            else if (f == 2) record.dripIndex = r.UInt32();
            else if (f == 3) o->hitRobot = r.Bool();
            break;
        }
        case kKindBoss:
        {
            auto* o = static_cast<Boss*>(object);
            switch (f)
            {
            case 1: o->direction = r.Float(); break;
            case 2: o->speedFactor = r.Float(); break;
            case 3: o->speedHold = r.Int32(); break;
            case 4: o->dying = r.Bool(); break;
            case 5: o->deathCountdown = r.Int32(); break;
            case 6: o->shotTimer = r.Int32(); break;
            case 7: o->falling = r.Bool(); break;
            case 8: o->fallSpeed = r.Float(); break;
            default: break;
            }
            break;
        }
        case kKindComputer:
        {
            auto* o = static_cast<Computer*>(object);
            if (f == 1) o->hacked = r.Bool();
            else if (f == 2) o->hackCountdown = r.Int32();
            break;
        }
        case kKindRedBaby:
        {
            auto* o = static_cast<RedBaby*>(object);
            if (f == 1) o->velocity = GetPoint(r);
            else if (f == 2) o->fallAcceleration = r.Float();
            else if (f == 3) o->bounces = r.Int32();
            else if (f == 4) o->familyId = r.Int32();
            break;
        }
        case kKindTelematic:
        {
            auto* o = static_cast<Telematic*>(object);
            if (f == 1) o->slotsNeeded = r.Int32();
            else if (f == 2) o->crystals = r.Int32();
            else if (f == 3) o->on = r.Bool();
            else if (f == 4) o->lastPadCell = GetGridPoint(r);
            break;
        }
        case kKindTelematicSlot:
        {
            auto* o = static_cast<Telematic_Slot*>(object);
            if (f == 1) o->filled = r.Bool();
            else if (f == 2) o->hubCell = GetGridPoint(r);
            else if (f == 3) o->robotNear = r.Bool();
            break;
        }
        case kKindTelepad:
        {
            auto* o = static_cast<Telepad*>(object);
            switch (f)
            {
            case 1: o->exitSide = r.Int32(); break;
            case 2: o->powered = r.Bool(); break;
            case 3:
                record.machineCell = GetGridPoint(r);
                record.machineCellGiven = true;
                break;
            case 4: o->charge = r.Float(); break;
            case 5: o->cooldown = r.Int32(); break;
            case 6: record.machineCellDiffers = r.Bool(); break;
            default: break;
            }
            break;
        }
        case kKindDripBoss:
        {
            auto* o = static_cast<DripBoss*>(object);
            switch (f)
            {
            case 1: o->heading = GetPoint(r); break;
            case 2: o->speed = r.Float(); break;
            case 3: o->speedDecay = r.Float(); break;
            case 4: o->directionScale = GetPoint(r); break;
            case 5:
            {
                ZarnPoint p = GetPoint(r);
                o->spare[0] = p.x;
                o->spare[1] = p.y;
                break;
            }
            case 6: o->bumpCount = r.Int32(); break;
            case 7: o->dripTimer = r.Int32(); break;
            case 8: o->dripInterval = r.Int32(); break;
            case 9: o->dying = r.Bool(); break;
            case 10: o->deathCountdown = r.Int32(); break;
            default: break;
            }
            break;
        }
        case kKindAcidBurner:
        {
            auto* o = static_cast<AcidBurner*>(object);
            switch (f)
            {
            case 1: o->originCell = GetGridPoint(r); break;
            case 2: o->hasMelted = r.Bool(); break;
            case 3: o->stepCounter = r.Int32(); break;
            case 4: o->mode = r.Int32(); break;
            case 5: o->verticalSpeed = r.Float(); break;
            case 6: o->meltsLeft = r.Int32(); break;
            case 7: o->explodeCountdown = r.Int32(); break;
            case 8: o->heat = r.Float(); break;
            case 9: o->phase = static_cast<int8_t>(r.Int32()); break;
            default: break;
            }
            break;
        }
        case kKindGunTarget:
        {
            auto* o = static_cast<GunTarget*>(object);
            if (f == 1) o->armed = r.Bool();
            else if (f == 2) o->hitCountdown = r.Int32();
            break;
        }
        case kKindGreenguy:
        {
            auto* o = static_cast<Greenguy*>(object);
            if (f == 1) o->stalkLength = r.Float();
            else if (f == 2) o->stalkTarget = r.Float();
            else if (f == 3) o->holdTimer = r.Int32();
            else if (f == 4) o->dying = r.Bool();
            else if (f == 5) o->floorPhase = static_cast<uint8_t>(r.Int32());
            break;
        }
        case kKindBuzzoid:
        {
            auto* o = static_cast<Buzzoid*>(object);
            switch (f)
            {
            case 1: o->direction = r.Float(); break;
            case 2: o->speed = r.Float(); break;
            case 3: o->turnPause = r.Int32(); break;
            case 4: o->firstMove = r.Bool(); break;
            case 5: o->dying = r.Bool(); break;
            case 6: o->deathCountdown = r.Int32(); break;
            default: break;
            }
            break;
        }
        case kKindLever:
        {
            auto* o = static_cast<Lever*>(object);
            if (f == 1) o->on = r.Bool();
            else if (f == 2) o->touched = r.Bool();
            break;
        }
        case kKindRadio:
            if (f == 1) static_cast<Radio*>(object)->radioText = ToEngineString(r.Bytes());
            break;
        case kKindPhage:
        {
            auto* o = static_cast<Phage*>(object);
            switch (f)
            {
            case 1: o->heading = r.Float(); break;
            case 2: o->speed = r.Float(); break;
            case 3: o->topSpeed = r.Float(); break;
            case 4: o->turnRate = r.Float(); break;
            case 5: o->chasing = r.Int32(); break;
            case 6: o->awakeTimer = r.Int32(); break;
            case 7: o->size = r.Float(); break;
            case 8: o->mouth = r.Int32(); break;
            case 9: o->nibblePhase = static_cast<uint8_t>(r.Int32()); break;
            case 10: o->bloat = r.Float(); break;
            default: break;
            }
            break;
        }
        case kKindEnergyBolt:
            if (f == 1) static_cast<EnergyBolt*>(object)->velocity = GetPoint(r);
            break;
        case kKindLazor:
        {
            auto* o = static_cast<Lazor*>(object);
            switch (f)
            {
            case 1: o->direction = r.Float(); break;
            case 2: o->speedFactor = r.Float(); break;
            case 3: o->hitCountdown = r.Int32(); break;
            case 4: o->explozor = r.Bool(); break;
            case 5: o->lazorPower = r.Int32(); break;
            case 6: o->dying = r.Bool(); break;
            default: break;
            }
            break;
        }
        case kKindCrate:
        {
            auto* o = static_cast<Crate*>(object);
            switch (f)
            {
            case 1: o->pushSpeed = r.Float(); break;
            case 3: o->falling = r.Bool(); break;
            case 4: o->fallSpeed = r.Float(); break;
            case 5: o->sinkDepth = r.Float(); break;
            case 6:
            {
                uint32_t code = r.UInt32();
                if (code != 0 && code != kBlockBeltRight && code != kBlockBeltLeft) return false;
                o->beltCode = static_cast<int>(code);
                break;
            }
            case 7: o->fallDistance = r.Float(); break;
            default: break;
            }
            break;
        }
        case kKindCrateButton:
            if (f == 1) static_cast<CrateButton*>(object)->pressed = r.Bool();
            break;
        default: break;  // Coin, MonsterEnergy, a finished burner: every field is skipped
        }
    }
    // A pickup whose message gives no kind would keep a kind no message can carry: it is
    // refused like a kind out of range (a missing field stands for the value 0).
    if (kind == kKindPickup && !pickupKindGiven) return false;
    return true;
}

void WriteKindBody(ProtoWriter& w, int kind, World& world, Player* object,
                   ObjectIndices const& indices)
{
    std::span<KindField const> table = KindTable(kind, object);
    if (!table.empty() || kind == kKindAcidBurnerDone)
    {
        // In field number order.
        int last = LastNumber(table);
        for (int n = 1; n <= last; n++)
            for (KindField const& f : table)
                if (f.number == n) WriteField(w, f, world, object, indices);
        return;
    }
    switch (kind)
    {
    case kKindPickup:
        PutUInt(w, 1, static_cast<uint32_t>(static_cast<Pickup*>(object)->kind + 1));
        break;
    case kKindComputron:
    {
        auto* o = static_cast<Computron*>(object);
        PutBool(w, 1, o->active);
        PutBool(w, 2, o->robotWasInside);
        break;
    }
    case kKindRedGuy: WriteRedGuy(w, static_cast<RedGuy*>(object)); break;
    case kKindRedBoss:
    {
        auto* o = static_cast<RedBoss*>(object);
        WriteRedGuy(w, o);
        PutInt(w, 14, o->eggTimer);
        PutInt(w, 15, o->eggPause);
        break;
    }
    case kKindBlueGuy:
    {
        auto* o = static_cast<BlueGuy*>(object);
        PutFloat(w, 1, o->verticalSpeed);
        PutBool(w, 2, o->dying);
        PutInt(w, 3, o->deathCountdown);
        break;
    }
    case kKindDrip:
    {
        auto* o = static_cast<Drip*>(object);
        PutInt(w, 1, o->waitTimer);
        PutInt(w, 2, o->dripTimer);
        PutBool(w, 3, o->dying);
        PutInt(w, 4, o->deathCountdown);
        PutInt(w, 5, o->ceilingPhase);
        for (Drip::VirtualDrop const& drop : o->virtualDrops)
        {
            ProtoWriter sub(w, 6, true);
            PutInt(sub, 1, drop.birthTick);
            PutInt(sub, 2, drop.energyLevel);
        }
        break;
    }
    case kKindAcid:
    {
        auto* o = static_cast<Acid*>(object);
        PutFloat(w, 1, o->fallSpeed);
        if (o->owner)
        {
            auto found = indices.index.find(o->owner);
            if (found != indices.index.end()) PutUInt(w, 2, found->second + 1);
        }
        PutBool(w, 3, o->hitRobot);
        break;
    }
    case kKindBoss:
    {
        auto* o = static_cast<Boss*>(object);
        PutFloat(w, 1, o->direction);
        PutFloat(w, 2, o->speedFactor);
        PutInt(w, 3, o->speedHold);
        PutBool(w, 4, o->dying);
        PutInt(w, 5, o->deathCountdown);
        PutInt(w, 6, o->shotTimer);
        PutBool(w, 7, o->falling);
        PutFloat(w, 8, o->fallSpeed);
        break;
    }
    case kKindComputer:
    {
        auto* o = static_cast<Computer*>(object);
        PutBool(w, 1, o->hacked);
        PutInt(w, 2, o->hackCountdown);
        break;
    }
    case kKindRedBaby:
    {
        auto* o = static_cast<RedBaby*>(object);
        PutPoint(w, 1, o->velocity);
        PutFloat(w, 2, o->fallAcceleration);
        PutInt(w, 3, o->bounces);
        PutInt(w, 4, o->familyId);
        break;
    }
    case kKindTelematic:
    {
        auto* o = static_cast<Telematic*>(object);
        PutInt(w, 1, o->slotsNeeded);
        PutInt(w, 2, o->crystals);
        PutBool(w, 3, o->on);
        PutGridPoint(w, 4, o->lastPadCell);
        break;
    }
    case kKindTelematicSlot:
    {
        auto* o = static_cast<Telematic_Slot*>(object);
        PutBool(w, 1, o->filled);
        PutGridPoint(w, 2, o->hubCell);
        PutBool(w, 3, o->robotNear);
        break;
    }
    case kKindTelepad:
    {
        auto* o = static_cast<Telepad*>(object);
        PutInt(w, 1, o->exitSide);
        PutBool(w, 2, o->powered);
        auto found = indices.padMachineCell.find(o);
        bool held = found != indices.padMachineCell.end();
        if (held) PutGridPointAlways(w, 3, found->second);
        PutFloat(w, 4, o->charge);
        PutInt(w, 5, o->cooldown);
        PutBool(w, 6, !held || !(o->hubCell == found->second));
        break;
    }
    case kKindDripBoss:
    {
        auto* o = static_cast<DripBoss*>(object);
        PutPoint(w, 1, o->heading);
        PutFloat(w, 2, o->speed);
        PutFloat(w, 3, o->speedDecay);
        PutPoint(w, 4, o->directionScale);
        PutPoint(w, 5, ZarnPoint(o->spare[0], o->spare[1]));
        PutInt(w, 6, o->bumpCount);
        PutInt(w, 7, o->dripTimer);
        PutInt(w, 8, o->dripInterval);
        PutBool(w, 9, o->dying);
        PutInt(w, 10, o->deathCountdown);
        break;
    }
    case kKindAcidBurner:
    {
        auto* o = static_cast<AcidBurner*>(object);
        PutGridPoint(w, 1, o->originCell);
        PutBool(w, 2, o->hasMelted);
        PutInt(w, 3, o->stepCounter);
        PutInt(w, 4, o->mode);
        PutFloat(w, 5, o->verticalSpeed);
        PutInt(w, 6, o->meltsLeft);
        PutInt(w, 7, o->explodeCountdown);
        PutFloat(w, 8, o->heat);
        PutInt(w, 9, o->phase);
        break;
    }
    case kKindGunTarget:
    {
        auto* o = static_cast<GunTarget*>(object);
        PutBool(w, 1, o->armed);
        PutInt(w, 2, o->hitCountdown);
        break;
    }
    case kKindGreenguy:
    {
        auto* o = static_cast<Greenguy*>(object);
        PutFloat(w, 1, o->stalkLength);
        PutFloat(w, 2, o->stalkTarget);
        PutInt(w, 3, o->holdTimer);
        PutBool(w, 4, o->dying);
        PutInt(w, 5, o->floorPhase);
        break;
    }
    case kKindBuzzoid:
    {
        auto* o = static_cast<Buzzoid*>(object);
        PutFloat(w, 1, o->direction);
        PutFloat(w, 2, o->speed);
        PutInt(w, 3, o->turnPause);
        PutBool(w, 4, o->firstMove);
        PutBool(w, 5, o->dying);
        PutInt(w, 6, o->deathCountdown);
        break;
    }
    case kKindLever:
    {
        auto* o = static_cast<Lever*>(object);
        PutBool(w, 1, o->on);
        PutBool(w, 2, o->touched);
        break;
    }
    case kKindRadio:
    {
        auto* o = static_cast<Radio*>(object);
        // The level's text for the radio's cell when the radio has not fetched it yet, so the
        // written world keeps the text without a list of radio texts of its own.
        String text = o->radioText.Len() > 0 ? o->radioText : world.GetRadioMessage(o->cell);
        if (text.Len() > 0) w.Bytes(1, std::string_view(text.c(), static_cast<size_t>(text.Len())));
        break;
    }
    case kKindPhage:
    {
        auto* o = static_cast<Phage*>(object);
        PutFloat(w, 1, o->heading);
        PutFloat(w, 2, o->speed);
        PutFloat(w, 3, o->topSpeed);
        PutFloat(w, 4, o->turnRate);
        PutInt(w, 5, o->chasing);
        PutInt(w, 6, o->awakeTimer);
        PutFloat(w, 7, o->size);
        PutInt(w, 8, o->mouth);
        PutInt(w, 9, o->nibblePhase);
        PutFloat(w, 10, o->bloat);
        break;
    }
    case kKindEnergyBolt: PutPoint(w, 1, static_cast<EnergyBolt*>(object)->velocity); break;
    case kKindLazor:
    {
        auto* o = static_cast<Lazor*>(object);
        PutFloat(w, 1, o->direction);
        PutFloat(w, 2, o->speedFactor);
        PutInt(w, 3, o->hitCountdown);
        PutBool(w, 4, o->explozor);
        PutInt(w, 5, o->lazorPower);
        PutBool(w, 6, o->dying);
        break;
    }
    case kKindCrate:
    {
        auto* o = static_cast<Crate*>(object);
        PutFloat(w, 1, o->pushSpeed);
        PutBool(w, 3, o->falling);
        PutFloat(w, 4, o->fallSpeed);
        PutFloat(w, 5, o->sinkDepth);
        PutUInt(w, 6, static_cast<uint32_t>(o->beltCode));
        PutFloat(w, 7, o->fallDistance);
        break;
    }
    case kKindCrateButton: PutBool(w, 1, static_cast<CrateButton*>(object)->pressed); break;
    default: break;  // Coin, MonsterEnergy, a finished burner: an empty body
    }
}
