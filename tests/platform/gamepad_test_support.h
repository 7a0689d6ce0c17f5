// Test helpers for gamepads: SDL2 virtual joysticks (driven headless), one that SDL maps as a
// game controller and one raw joystick with hats, and the pad log read back.
#pragma once

#include <SDL.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os_gamepad.h"

namespace padtest
{

// A virtual device attached for the life of the object, opened as a joystick so that the test
// can set its axes, buttons and hats.
class VirtualPad
{
public:
    // gamepad: SDL's game-controller layout (6 axes, 21 buttons) that SDL maps by itself;
    // otherwise a raw joystick with the given axes, buttons and hats.
    VirtualPad(bool gamepad, char const* name, int axes = 2, int buttons = 4, int hats = 1);
    ~VirtualPad();

    int Index() const { return mIndex; }
    int Instance() const { return mInstance; }
    void Axis(int axis, int raw) { SDL_JoystickSetVirtualAxis(mJoystick, axis, raw); }
    void Button(int button, bool down) { SDL_JoystickSetVirtualButton(mJoystick, button, down); }
    void Hat(int hat, Uint8 value) { SDL_JoystickSetVirtualHat(mJoystick, hat, value); }
    // Sets a trigger so that the game-controller layer reads the value (0 to 32767) or the
    // nearest one above it.
    void Trigger(int axis, int value);

private:
    int mIndex = -1;
    int mInstance = -1;
    SDL_Joystick* mJoystick = nullptr;
    bool mGamepad = false;
};

// A private pad log file (QJT_PADLOG) for the test; forgets the log's earlier decision.
std::string StartPadLog();
// Turns the log off again (QJT_PADLOG unset, decision forgotten).
void StopPadLog();
// The log's lines without their "%8u f%-6d " prefixes; every prefix is checked on the way.
std::vector<std::string> PadLogLines(std::string const& path, bool* prefixesOk);

// ---------------------------------------------------------------------------------------------

inline VirtualPad::VirtualPad(bool gamepad, char const* name, int axes, int buttons, int hats)
    : mGamepad(gamepad)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    if (gamepad)
    {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.nhats = 0;
    }
    else
    {
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        // With ids, SDL builds a GUID that mapping lines can name.
        desc.vendor_id = 0x1209;
        desc.product_id = static_cast<Uint16>(0x7000 + axes * 16 + buttons);
    }
    desc.name = name;
    mIndex = SDL_JoystickAttachVirtualEx(&desc);
    if (mIndex < 0) return;
    mJoystick = SDL_JoystickOpen(mIndex);
    mInstance = static_cast<int>(SDL_JoystickGetDeviceInstanceID(mIndex));
    if (gamepad)
        for (int a = SDL_CONTROLLER_AXIS_TRIGGERLEFT; a <= SDL_CONTROLLER_AXIS_TRIGGERRIGHT; a++)
            Trigger(a, 0);
    SDL_JoystickUpdate();
}

inline VirtualPad::~VirtualPad()
{
    if (mJoystick) SDL_JoystickClose(mJoystick);
    if (mIndex >= 0)
    {
        // The device's position may have moved; find it by its instance id.
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == mInstance)
            {
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }
    SDL_JoystickUpdate();
}

inline void VirtualPad::Trigger(int axis, int value)
{
    // The controller layer maps a trigger's full raw range onto 0 to 32767.
    long long raw = (static_cast<long long>(value) * 65535 + 32766) / 32767 - 32768;
    if (raw > 32767) raw = 32767;
    Axis(axis, static_cast<int>(raw));
}

// The pad log file StartPadLog made: still there to be read after StopPadLog, removed by the next
// StartPadLog or when the process ends.
inline std::string& PadLogFile()
{
    static std::string path;
    return path;
}

inline void RemovePadLogFile()
{
    if (!PadLogFile().empty()) unlink(PadLogFile().c_str());
    PadLogFile().clear();
}

inline std::string StartPadLog()
{
    // The name outlives the handler: made before the handler is registered, it is destroyed after
    // the handler ran.
    PadLogFile();
    static bool const removedAtExit = std::atexit(RemovePadLogFile) == 0;
    (void)removedAtExit;
    RemovePadLogFile();
    char pattern[] = "/tmp/brindlemark-padlog-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    PadLogFile() = pattern;
    setenv("QJT_PADLOG", pattern, 1);
    Input_Core::ResetForTesting();
    return pattern;
}

inline void StopPadLog()
{
    unsetenv("QJT_PADLOG");
    Input_Core::ResetForTesting();
}

namespace detail
{

// Takes the "%8u f%-6d " prefix off the line; false when the line does not start with one.
inline bool StripPrefix(std::string const& line, std::string& rest)
{
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') i++;
    size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) i++;
    if (i == digits || i < 8) return false;  // the tick, right-aligned in at least 8
    if (line.compare(i, 2, " f") != 0) return false;
    i += 2;
    size_t count = i;
    if (i < line.size() && line[i] == '-') i++;
    size_t countDigits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) i++;
    if (i == countDigits) return false;
    while (i - count < 6)  // the count, left-aligned in at least 6
    {
        if (i >= line.size() || line[i] != ' ') return false;
        i++;
    }
    if (i >= line.size() || line[i] != ' ') return false;
    rest = line.substr(i + 1);
    return true;
}

}  // namespace detail

inline std::vector<std::string> PadLogLines(std::string const& path, bool* prefixesOk)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    bool ok = true;
    while (std::getline(in, line))
    {
        std::string rest;
        if (!detail::StripPrefix(line, rest))
        {
            ok = false;
            rest = line;
        }
        lines.push_back(rest);
    }
    if (prefixesOk) *prefixesOk = ok;
    return lines;
}

}  // namespace padtest
