// The bridge's command table: every command the page may send, its handler and the menu states
// in which it runs.
//
// WebMenuBridge::Handle looks the command's name up here. An unknown name is answered with the
// error "unknown command NAME"; a known one sent in a state it is not allowed in does nothing and
// is answered with the entry's refused result ("true" where the page treats the command as done
// anyway, "false" where it waits to be told that nothing happened).
#pragma once

#include <span>
#include <string>
#include <string_view>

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

// The menu states (gWebMenuState, 0 to 6) as bits of an entry's allowed set.
constexpr unsigned StateBit(int state)
{
    return 1u << state;
}
constexpr unsigned kAnyState = 0x7f;

struct BridgeCommand
{
    char const* name;
    BridgeHandler handler;
    unsigned states;      // the StateBits in which the handler runs
    char const* refused;  // the result in any other state
};

// Every command in one table: the general ones (webmenu_commands.cpp), then the own-level and
// editor ones (webmenu_mine.cpp).
std::span<BridgeCommand const> BridgeCommands();
// The entry of a command name (compared byte for byte, the whole text), or nullptr.
BridgeCommand const* FindBridgeCommand(std::string const& name);

// The two groups the table is joined from, each kept beside its handlers.
std::span<BridgeCommand const> GeneralCommands();
std::span<BridgeCommand const> MineCommands();
}  // namespace webmenu
