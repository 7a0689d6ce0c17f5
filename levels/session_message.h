// The session message: part 2 of a resume save of a level running with physics version 2 or
// higher (part 1 is the world message of the world at the moment of saving). It carries what
// the world message does not: which level the save belongs to, the physics generator's whole
// state, the level timer and deaths, the camera and rectangles, and the recording the play
// belongs to.
//
// Fields (protobuf wire format, in this order; "0 out" = not written when 0, false or +0.0):
//    1 varint   game type (always written, also 0: a resume then sets the game type back)
//    2 bytes    level path (0 out)          3 fixed32  content hash (always)
//    4 varint   random-mix counter (0 out)  5 message  physics generator (always):
//                                                      1 seed (always), 2 packed: the two
//                                                      indices and the 55 table words (57)
//    6 shown timer   7 raw timer   8 death penalty   9 time credit   10 catch-up count
//   11 update count  (int32 varints, 0 out)
//   12 won, 13 died (bools, false out)        14 camera (point message)
//   15 camera follow rate (float; +0.0 out, -0.0 written)   16 camera settled (bool)
//   17 pause-check countdown (0 out)   18 view, 19 active, 20 wake rectangle (rect messages)
//   21 recording name (bytes, 0 out)   22 save number (0 out)
// Point and rect messages are those of the world message: fixed32 floats 1 x, 2 y (and 3
// width, 4 height), each left out when +0.0, the message left out when empty.
#pragma once

#include <cstdint>
#include <string>

#include "engine/zarn_string.h"

class World;

// The identity fields of a save. Callers prepare it as built (game type -1, empty texts,
// hash 0, save number 0), so a field missing from the message leaves that value.
struct LevelSession
{
    int gameType = -1;
    String levelPath;
    uint32_t contentHash = 0;
    String recordingName;
    int saveNumber = 0;
};

// The session message of world with the identity fields given; changes nothing.
std::string WriteSession(World const& world, int gameType, String levelPath,
                         unsigned int contentHash, String recordingName, int saveNumber);

// Restores world's running values and the physics generator from a session message and fills
// session's identity fields. False with message when refused ("the save's random numbers are
// damaged", "the save is damaged").
bool ReadSession(World& world, std::string const& bytes, LevelSession& session,
                 std::string* message);

// Reads only fields 1, 2, 3, 21 and 22 into session; true when the whole message parses.
// Touches nothing else.
bool ReadSessionIdentity(std::string const& bytes, LevelSession& session);
