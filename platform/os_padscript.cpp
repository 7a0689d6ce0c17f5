/*
 * Drives a virtual SDL controller from a text file that may grow while the program runs. Start
 * attaches the device and keeps it open in gScript; Pump reads the bytes past the stored offset,
 * splits them into lines and passes each to Apply, which checks the command and sets the button or
 * axis. Pump and Apply do nothing until Start has opened a joystick. Stop resets the shared state,
 * so a later Start attaches afresh and reads the script from its beginning.
 */
#include "platform/os_padscript.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/zarn_console.h"

namespace
{

struct ScriptState
{
    bool started = false;
    std::string path;
    // Bytes of the script read so far, including those still waiting in partial.
    long offset = 0;
    std::string partial;  // a line whose end has not been written yet
    SDL_Joystick* joystick = nullptr;
    // Device indexes shift as controllers come and go, so Stop finds the pad by this id instead.
    SDL_JoystickID instance = -1;
};

ScriptState gScript;

}  // namespace

namespace PadScript
{

void Start()
{
    if (gScript.started) return;
    // Set before the checks below, so an unset variable or a failed attach isn't tried again until
    // Stop clears it.
    gScript.started = true;
    char const* path = std::getenv("QJT_PADSCRIPT");
    if (!path || !*path) return;
    gScript.path = path;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Scripted Pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
    {
        gConsole.Out("PADSCRIPT no pad: %s", SDL_GetError());
        return;
    }
    gScript.joystick = SDL_JoystickOpen(index);
    gScript.instance = SDL_JoystickGetDeviceInstanceID(index);
    // The triggers rest at their lowest raw value, which the controller layer reads as 0.
    if (gScript.joystick)
    {
        SDL_JoystickSetVirtualAxis(gScript.joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(gScript.joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    gConsole.Out("PADSCRIPT attached %s", gScript.path.c_str());
}

bool Apply(std::string const& line)
{
    if (!gScript.joystick) return false;
    std::istringstream in(line);
    std::string command;
    long index = -1;
    long value = 0;
    std::string rest;
    // The second read has to fail: a further word, as in "button 0 1 1", refuses the line, while
    // trailing blanks or a carriage return are skipped.
    if (!(in >> command >> index >> value) || (in >> rest)) return false;
    // The ranges are checked on the long values, before the casts narrow them; 256 cast to Uint8
    // would otherwise pass as 0.
    if (command == "button" && index >= 0 && index < SDL_CONTROLLER_BUTTON_MAX &&
        (value == 0 || value == 1))
        return SDL_JoystickSetVirtualButton(gScript.joystick, int(index), Uint8(value)) == 0;
    if (command == "axis" && index >= 0 && index < SDL_CONTROLLER_AXIS_MAX && value >= -32768 &&
        value <= 32767)
        return SDL_JoystickSetVirtualAxis(gScript.joystick, int(index), Sint16(value)) == 0;
    return false;
}

void Pump()
{
    if (!gScript.joystick) return;
    FILE* file = std::fopen(gScript.path.c_str(), "rb");
    if (!file) return;
    std::string fresh;
    if (std::fseek(file, gScript.offset, SEEK_SET) == 0)
    {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) fresh.append(buffer, got);
    }
    std::fclose(file);
    gScript.offset += long(fresh.size());
    gScript.partial += fresh;
    size_t end;
    // Given "button 0 1", a newline and "axis 0", the first command is applied and "axis 0" stays
    // in partial until a later pump brings its newline.
    while ((end = gScript.partial.find('\n')) != std::string::npos)
    {
        std::string line = gScript.partial.substr(0, end);
        gScript.partial.erase(0, end + 1);
        if (line.empty()) continue;
        if (Apply(line))
            gConsole.Out("PADSCRIPT %s", line.c_str());
        else
            gConsole.Out("PADSCRIPT refused %s", line.c_str());
    }
}

void Stop()
{
    if (gScript.joystick)
    {
        SDL_JoystickClose(gScript.joystick);
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == gScript.instance)
            {
                SDL_JoystickDetachVirtual(i);
                // Detaching changes the device list being walked, so the loop ends here.
                break;
            }
    }
    gScript = ScriptState();
}

}  // namespace PadScript
