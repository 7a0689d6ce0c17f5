// The bridge's command table: every command the page may send, its handler and the menu states
// in which it runs.
//
// WebMenuBridge::Handle looks the command's name up here. An unknown name is answered with the
// error "unknown command NAME"; a known one sent in a state it is not allowed in does nothing and
// is answered with the entry's refused result ("true" where the page treats the command as done
// anyway, "false" where it waits to be told that nothing happened).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "levels/level_file.h"
#include "webmenu/webmenu_bridge.h"

struct Json;
class WebMenuBridge;

namespace webmenu
{
// One command being run: its arguments and id as the page sent them, and the answer the handler
// leaves behind.
struct BridgeCall
{
    BridgeCall(WebMenuBridge& bridge, Json const& args, Json const& id)
        : bridge(bridge), args(args), id(id)
    {
    }

    WebMenuBridge& bridge;
    Json const& args;
    Json const& id;
    // The result as a page value; "true" unless the handler says more.
    std::string result = "true";
    // Not empty: the command failed; the reply carries result null and this error.
    std::string error;
    // The handler answers later itself (a snapshot, a fetch): no reply now.
    bool answered = false;
};

using BridgeHandler = void (*)(BridgeCall& call);

// The menu states (MenuState) as bits of an entry's allowed set.
constexpr unsigned StateBit(int state)
{
    return 1u << state;
}
constexpr unsigned kAnyState = (1u << MenuState::kCount) - 1;

// What a command's message may hold, checked before it is parsed: most carry a few names,
// numbers or a setting; a level's bytes (base64) take megabytes.
constexpr size_t kSmallMessageBytes = size_t(64) << 10;
constexpr size_t kTextMessageBytes = size_t(2) << 20;
// The largest level file in base64, with the command's other arguments.
constexpr size_t kLevelMessageBytes = (kLevelFileMaxBytes + 2) / 3 * 4 + kSmallMessageBytes;
// Values (objects, arrays, members and elements) any message may hold: a message is a handful of
// them, and a long list of tiny values is what costs the parser time and memory.
constexpr size_t kMaxMessageValues = 4096;

struct BridgeCommand
{
    char const* name;
    BridgeHandler handler;
    unsigned states;                       // the StateBits in which the handler runs
    char const* refused;                   // the result in any other state
    size_t maxBytes = kSmallMessageBytes;  // the largest message of this command that is read
};

// A page message seen without parsing it: its top-level "cmd" and "id" as written (empty when
// absent or not plain), and how many values it holds.
struct MessageOutline
{
    std::string cmd;
    std::string id;
    size_t values = 0;
};
MessageOutline OutlineMessage(std::string_view message);

// Every command in one table: the general ones (webmenu_commands.cpp), then the own-level and
// editor ones (webmenu_mine.cpp).
std::span<BridgeCommand const> BridgeCommands();
// The entry of a command name (compared byte for byte, the whole text), or nullptr.
BridgeCommand const* FindBridgeCommand(std::string const& name);

// The two groups the table is joined from, each kept beside its handlers.
std::span<BridgeCommand const> GeneralCommands();
std::span<BridgeCommand const> MineCommands();
}  // namespace webmenu
