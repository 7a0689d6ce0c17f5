// The world message's entities (see internal/entity_message.h).
#include "levels/internal/entity_message.h"

#include <cstdint>
#include <memory>

#include "levels/internal/message_fields.h"
#include "levels/proto_wire.h"
#include "levels/script.h"

using namespace msg;

void WriteEntity(ProtoWriter& w, int field, World::Entity const& entity)
{
    // Bytes that ReadEntity found neither a script nor a song in go back out unchanged, so such an
    // entity survives a load and save.
    if (!entity.raw.empty())
    {
        w.Bytes(field, entity.raw);
        return;
    }
    ProtoWriter e(w, field);
    PutUInt(e, 1, entity.key);
    // The program pointer decides, not the text: a script with empty source still writes field 3
    // and reads back as a script.
    if (entity.program)
    {
        ProtoWriter script(e, 3);
        if (!entity.source.empty()) script.Bytes(1, entity.source);
    }
    else
    {
        ProtoWriter music(e, 2);
        PutUInt(music, 1, static_cast<uint32_t>(entity.value));
    }
}

// Returns null on success, else the reason for refusal, with the entity possibly part filled.
char const* ReadEntity(std::string_view bytes, World::Entity& entity)
{
    entity = World::Entity();
    bool hasSong = false;
    bool hasScript = false;
    uint32_t song = 0;
    std::string_view source;
    ProtoReader r(bytes);
    while (r.Next())
    {
        switch (r.Field())
        {
        case 1:
        {
            uint32_t key = r.UInt32();
            // Tested before the narrowing cast, which would turn 256 into 0.
            if (key > 255) return "a key outside 1-255";
            entity.key = static_cast<uint8_t>(key);
            break;
        }
        case 2:
        {
            hasSong = true;
            // A repeated song message starts over, so the last one counts.
            song = 0;
            ProtoReader music = r.Message();
            while (music.Next())
                if (music.Field() == 1) song = music.UInt32();
            break;
        }
        case 3:
        {
            hasScript = true;
            ProtoReader script = r.Message();
            while (script.Next())
                if (script.Field() == 1) source = script.Bytes();
            break;
        }
        default: break;
        }
    }
    // A script wins over a song when both are present, and the song's range is then not checked.
    if (hasScript)
    {
        entity.source.assign(source.data(), source.size());
        // A program that did not compile is kept too: the source survives a save, and the
        // program never runs.
        entity.program = std::make_shared<Script::Program>(Script::Compile(entity.source));
        return nullptr;
    }
    if (hasSong)
    {
        // A song message without field 1 leaves 0 here and is refused.
        if (song < 1 || song > 3) return "a song that isn't 1, 2 or 3";
        entity.value = static_cast<int>(song);
        return nullptr;
    }
    entity.raw.assign(bytes.data(), bytes.size());
    return nullptr;
}
