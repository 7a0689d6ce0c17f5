// Input_Core's gamepad half on SDL2's game-controller and joystick layers, and the pad log.
#include "platform/os_gamepad.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os_core.h"
#include "platform/os_keys.h"
#include "platform/os_links.h"
#include "platform/os_padscript.h"
#include "platform/os_paths.h"
#include "platform/os_window.h"

namespace Input_Core
{

// Both lists are indexed by pad, and AttachJoystick fills at most one of the two slots for a pad:
// the joystick slot is only tried when the controller open fails. Null in both means the pad has
// not been opened yet, or that neither open worked.
Array<SDL_GameController*> gGameControllerList;
Array<SDL_Joystick*> gJoystickList;

}  // namespace Input_Core

namespace
{

// 0 not decided yet, -1 off, 1 on.
int gPadLogState = 0;
// Non-null exactly while gPadLogState is 1, which is why PadLog writes to it with no check of its
// own. Change the two together.
FILE* gPadLogFile = nullptr;

// The last logged coarse position of each gamepad axis, by instance id mod 16.
int aLastBucket[16][6] = {};

// The raw-poll log's memory of pads 0 to 7.
constexpr int kLoggedPads = 8;
// Holds the whole text of one polled state. Append cuts off what does not fit, so a longer line
// loses its tail.
constexpr int kRawLineSize = 512;
// The line built by the previous poll of each pad, whether or not it was written to the log. An
// empty entry means the pad has not been polled with the log on, which makes its first poll count
// as a change.
char aLast[kLoggedPads][kRawLineSize] = {};
// One letter per axis from the previous poll, as a string, so a single strcmp tells whether a
// stick or trigger moved noticeably.
char aLastBuckets[kLoggedPads][64] = {};
// Counts logged-mode polls per pad for the heartbeat. A button or axis change does not restart the
// count; only ResetForTesting does.
int aPolls[kLoggedPads] = {};

// The count is asked from SDL on every call, so an index that was good a moment ago fails here
// once a device has gone. A negative error result from SDL makes every index out of range.
bool InRange(int pad)
{
    return pad >= 0 && pad < SDL_NumJoysticks();
}

// A negative index gives null instead of reaching the list. There is no upper check here: callers
// test InRange first where they need it.
SDL_GameController* GameControllerSlot(int pad)
{
    return pad >= 0 ? Input_Core::gGameControllerList[pad] : nullptr;
}

SDL_Joystick* JoystickSlot(int pad)
{
    return pad >= 0 ? Input_Core::gJoystickList[pad] : nullptr;
}

// Runs again on every reopen query. Zero from SDL is not a failure, as it only means that no
// mapping was added; a negative result is the error.
void LoadMappings()
{
    char path[Common::kPathSize];
    Common::FixPath("data://gamecontrollerdb.txt", path);
    // Without the mappings only pads that SDL knows by itself work as gamepads: say why.
    if (!OS_Core::DoesFileExist(path))
        gConsole.Out("!Input_Core:: the gamepad mappings file %s is missing", path);
    else if (SDL_GameControllerAddMappingsFromFile(path) < 0)
        gConsole.Out("!Input_Core:: the gamepad mappings file %s could not be read: %s", path,
                     SDL_GetError());
}

// Opens a pad on first use and does nothing once either slot is filled, so it is cheap to call on
// every poll. It also means that a slot must be set to null before a pad can be reopened. When
// both opens fail the slots stay null, and the next call tries and reports again.
void AttachJoystick(int pad)
{
    if (pad < 0) return;
    if (GameControllerSlot(pad) || JoystickSlot(pad)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(pad);
    Input_Core::gGameControllerList[pad] = controller;
    if (!controller)
    {
        gConsole.Out("This?");
        gConsole.Out("!   [%d]GameControllerProblem = %s", pad, SDL_GetError());
        // SDL opens a device as a game controller only if it has a mapping for it. Unmapped
        // devices still work through this raw handle, with their own axis, hat and button
        // numbering.
        SDL_Joystick* joystick = SDL_JoystickOpen(pad);
        Input_Core::gJoystickList[pad] = joystick;
        if (!joystick) gConsole.Out("!   [%d]Fallback joystick problem = %s", pad, SDL_GetError());
    }
    if (!PadLogEnabled()) return;
    char const* name = SDL_JoystickNameForIndex(pad);
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(pad), guid, sizeof(guid));
    // SDL does not clear its error text on success, so the sdlerror part can be left from an
    // earlier call even when the pad opened.
    PadLog(
        "ATTACH[%d] gamecontroller=%p joystick=%p name='%s' type=%d instance=%d guid=%s "
        "isGameController=%d sdlerror='%s'",
        pad, static_cast<void*>(GameControllerSlot(pad)), static_cast<void*>(JoystickSlot(pad)),
        name ? name : "?", static_cast<int>(SDL_GameControllerTypeForIndex(pad)),
        static_cast<int>(SDL_JoystickGetDeviceInstanceID(pad)), guid,
        SDL_IsGameController(pad) ? 1 : 0, SDL_GetError());
    if (SDL_GameController* open = GameControllerSlot(pad))
    {
        // SDL allocates this string for the caller, hence the SDL_free below. It can be null, in
        // which case the log says (none).
        char* mapping = SDL_GameControllerMapping(open);
        PadLog("ATTACH[%d] mapping=%s", pad, mapping ? mapping : "(none)");
        if (mapping) SDL_free(mapping);
    }
}

// Scales to about -1 to 1 and flattens the dead zone without rescaling the rest. A raw 8191 gives
// 0.24998 and reads as 0, while 8192 gives 0.25001 and is kept, so the output jumps from 0
// straight to about 0.25. The lowest raw value, -32768, comes out slightly below -1.
float AxisValue(Sint16 raw)
{
    float value = static_cast<float>(raw) / 32767.0f;
    if (value > -Input_Core::kDeadZone && value < Input_Core::kDeadZone) value = 0.0f;
    return value;
}

// (x, y) of an SDL hat value; false for a value outside the table.
bool HatDirection(Uint8 hat, signed char& x, signed char& y)
{
    // Y grows downwards, so up is -1. On the false path x and y are left unset, and the caller
    // must not use them.
    switch (hat)
    {
    case SDL_HAT_CENTERED: x = 0, y = 0; return true;
    case SDL_HAT_UP: x = 0, y = -1; return true;
    case SDL_HAT_RIGHT: x = 1, y = 0; return true;
    case SDL_HAT_RIGHTUP: x = 1, y = -1; return true;
    case SDL_HAT_DOWN: x = 0, y = 1; return true;
    case SDL_HAT_RIGHTDOWN: x = 1, y = 1; return true;
    case SDL_HAT_LEFT: x = -1, y = 0; return true;
    case SDL_HAT_LEFTUP: x = -1, y = -1; return true;
    case SDL_HAT_LEFTDOWN: x = -1, y = 1; return true;
    default: return false;
    }
}

// Appends formatted text to a fixed line, never past its end.
void Append(char* line, size_t size, char const* format, ...) __attribute__((format(printf, 3, 4)));
// Finds the end by strlen, so line must already be a terminated string; callers start from a
// zeroed buffer. Text that does not fit is cut, and the result stays terminated.
void Append(char* line, size_t size, char const* format, ...)
{
    size_t used = std::strlen(line);
    // Stops when only the terminator's byte is left: in a 512-byte line that is at 511 characters.
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + used, size - used, format, args);
    va_end(args);
}

// Writes a line only when something changed since the previous poll, since polling would otherwise
// flood the log. Pad must be 0 to 7, as it indexes the memory arrays unchecked, and buttons must
// hold at least kPadButtonSlots entries. PollJoystick ensures both before calling.
void LogPoll(int pad, SDL_GameController* controller, Array<char>& buttons)
{
    char line[kRawLineSize] = {};
    Append(line, sizeof(line), "buttons=[");
    for (int b = 0; b < Input_Core::kPadButtonSlots; b++)
    {
        if (!buttons[b]) continue;
        char const* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
        Append(line, sizeof(line), " %s", name ? name : "?");
    }
    Append(line, sizeof(line), " ] axes=");
    char bucketText[64] = {};
    for (int a = 0; a < Input_Core::kPadAxes; a++)
    {
        Sint16 raw = SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a));
        char const* name =
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a));
        Append(line, sizeof(line), "%s%s=%d", a == 0 ? "" : ",", name ? name : "?",
               static_cast<int>(raw));
        // Reduces the 16-bit range to 16 steps of 4096, lettered a to p. Raw 0 gives 32768 >> 12 =
        // 8, the letter i. Moving from 8000 to 8100 stays on j and logs nothing; reaching 8192
        // gives k and does. The zeroed buffer supplies the terminator after the six letters.
        bucketText[a] = static_cast<char>('a' + ((static_cast<int>(raw) + 32768) >> 12));
    }

    // Everything before this marker is the button part of the line. Comparing only that part keeps
    // small changes in the raw axis numbers from counting as a change. The text must match what is
    // appended above, or every poll would look like a button change.
    char const* marker = " ] axes=";
    char const* mine = std::strstr(line, marker);
    char const* last = std::strstr(aLast[pad], marker);
    // On a pad's first poll the stored line is empty, so last is null and the test stops before
    // the pointer subtraction. Equal lengths are required first, so that one button list cannot
    // match as the beginning of a longer one.
    bool sameButtons = mine && last && (mine - line) == (last - aLast[pad]) &&
                       std::strncmp(line, aLast[pad], static_cast<size_t>(mine - line)) == 0;
    if (sameButtons)
    {
        aPolls[pad]++;
        // With the same buttons, an axis that crossed a step is logged at once. Otherwise every
        // 300th poll writes a heartbeat, which shows that polling still runs and whether the pad
        // is attached and the window has keyboard focus.
        if (std::strcmp(bucketText, aLastBuckets[pad]) != 0)
            PadLog("RAW[%d] %s", pad, line);
        else if (aPolls[pad] % 300 == 0)
            PadLog("RAW[%d] heartbeat polls=%d attached=%d keyboardfocus=%d unchanged: %s", pad,
                   aPolls[pad], SDL_GameControllerGetAttached(controller) ? 1 : 0,
                   SDL_GetKeyboardFocus() ? 1 : 0, line);
    }
    else
    {
        aPolls[pad]++;
        PadLog("RAW[%d] %s", pad, line);
    }
    // Saved on every poll, including the silent ones, so the next comparison is with the previous
    // poll and not with the last line written.
    std::snprintf(aLast[pad], sizeof(aLast[pad]), "%s", line);
    std::snprintf(aLastBuckets[pad], sizeof(aLastBuckets[pad]), "%s", bucketText);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The pad log
// ---------------------------------------------------------------------------------------------

bool PadLogEnabled()
{
    if (gPadLogState == 0)
    {
        // Set to off before trying, so an unset variable or a file that cannot be opened is
        // remembered and not tried again on each call.
        gPadLogState = -1;
        char const* path = std::getenv("QJT_PADLOG");
        if (path && *path)
        {
            gPadLogFile = std::fopen(path, "w");
            if (gPadLogFile) gPadLogState = 1;
        }
    }
    return gPadLogState > 0;
}

// Checks the switch itself, so callers need PadLogEnabled only to skip the work of preparing
// arguments.
void PadLog(char const* format, ...)
{
    if (!PadLogEnabled()) return;
    int updates = PlatformApp().UpdateCount();
    std::fprintf(gPadLogFile, "%8u f%-6d ", static_cast<unsigned>(OS_Core::Tick()), updates);
    va_list args;
    va_start(args, format);
    std::vfprintf(gPadLogFile, format, args);
    va_end(args);
    std::fputc('\n', gPadLogFile);
    // Flushed per line so that the log is complete up to the last event even if the program
    // crashes.
    std::fflush(gPadLogFile);
}

namespace Input_Core
{

// ---------------------------------------------------------------------------------------------
// Start-up, shutdown and the reopen query
// ---------------------------------------------------------------------------------------------

void Startup()
{
    // Positional buttons: SDL2 would otherwise swap the face buttons of some pads by label.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // In SDL2 this also starts the joystick subsystem, which the counting and raw joystick calls
    // in this code depend on.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // A test's scripted pad is there before the first count, like a pad plugged in at start.
    PadScript::Start();

    int count = SDL_NumJoysticks();
    if (PadLogEnabled())
    {
        // The compiled version comes from the SDL headers and the linked one from the library
        // actually loaded; they can differ with a shared SDL.
        SDL_version compiled;
        SDL_version linked;
        SDL_VERSION(&compiled);
        SDL_GetVersion(&linked);
        char const* background = SDL_GetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
        PadLog(
            "STARTUP SDL compiled=%d.%d.%d linked=%d.%d.%d joysticks=%d "
            "allowbackgroundevents=%s",
            compiled.major, compiled.minor, compiled.patch, linked.major, linked.minor,
            linked.patch, count, background ? background : "(default: off)");
    }
    if (count >= 1)
    {
        for (int i = 0; i < count; i++) gGameControllerList[i] = nullptr;
        // No pad is opened here; that waits for the first use through AttachJoystick. The mappings
        // must be in place by then, because SDL looks them up when it opens a controller. With no
        // pad present, loading is left to the reopen query.
        LoadMappings();
    }
}

void Shutdown()
{
    PadScript::Stop();
    // The raw joysticks are closed too: a slot left holding a handle would point at a freed
    // device once SDL stops, and the next start would use it instead of opening the pad again.
    for (int i = 0; i < gGameControllerList.Size(); i++)
    {
        if (gGameControllerList[i]) SDL_GameControllerClose(gGameControllerList[i]);
        gGameControllerList[i] = nullptr;
    }
    for (int i = 0; i < gJoystickList.Size(); i++)
    {
        if (gJoystickList[i]) SDL_JoystickClose(gJoystickList[i]);
        gJoystickList[i] = nullptr;
    }
}

void Query(char const* query)
{
    if (!query) return;
    if (SDL_strcasecmp(query, "REHUPCONTROLLERS") == 0)
    {
        PadLog("REHUPCONTROLLERS joysticks=%d (all pads get reopened)", SDL_NumJoysticks());
        // Comes before the loop so that a newly connected pad finds its mapping when it is
        // reopened.
        if (SDL_NumJoysticks() >= 1) LoadMappings();
        // Each slot is closed and reopened because indices shift. Say pads A and B are in slots 0
        // and 1 and A is unplugged: B is now index 0, so slot 0 drops A's handle and opens B. The
        // count is read again on each pass.
        for (int pad = 0; pad < SDL_NumJoysticks(); pad++)
        {
            // The forgotten handles are closed too: SDL keeps an opened device open (and
            // counted) until it is closed, so forgetting alone would leak one per reopen.
            if (gGameControllerList[pad]) SDL_GameControllerClose(gGameControllerList[pad]);
            if (gJoystickList[pad]) SDL_JoystickClose(gJoystickList[pad]);
            // AttachJoystick returns early for a filled slot, so without clearing both the pad
            // would keep its closed handle.
            gGameControllerList[pad] = nullptr;
            gJoystickList[pad] = nullptr;
            AttachJoystick(pad);
        }
    }
    // Reached by the reopen query as well, after the pads are back in place.
    PartnerQuery(query, nullptr);
}

void MapJoysticks()
{
    LoadMappings();
}

// Unlike the pad index, the instance id stays with a device while it is connected. The logged
// events identify pads by it, so this is the link between the two numberings.
int PadDeviceID(int pad)
{
    if (!InRange(pad)) return 0;
    return static_cast<int>(SDL_JoystickGetDeviceInstanceID(pad));
}

int GetJoystickCount()
{
    return SDL_NumJoysticks();
}

void GetJoystickName(int pad, char* name)
{
    if (!name) return;
    if (!InRange(pad))
    {
        std::strcpy(name, "Unknown");
        return;
    }
    // Asking for a name opens the pad as a side effect, because the names below are read from an
    // open handle.
    AttachJoystick(pad);
    char const* text = nullptr;
    if (SDL_GameController* controller = GameControllerSlot(pad))
        text = SDL_GameControllerName(controller);
    else if (SDL_Joystick* joystick = JoystickSlot(pad))
        text = SDL_JoystickName(joystick);
    else
        return;
    // A pad SDL has no name for gets the empty text.
    std::snprintf(name, 2048, "%s", text ? text : "");
}

// ---------------------------------------------------------------------------------------------
// Polling and calibration
// ---------------------------------------------------------------------------------------------

bool PollJoystick(int pad, Array<float>& axes, Array<short>& hats, Array<char>& buttons)
{
    if (!InRange(pad)) return false;
    AttachJoystick(pad);
    if (SDL_GameController* controller = GameControllerSlot(pad))
    {
        // The getters below return SDL's stored state, so without this update they could give old
        // values.
        SDL_JoystickUpdate();
        axes.GuaranteeSize(kPadAxes, false);
        for (int a = 0; a < kPadAxes; a++)
            axes[a] = AxisValue(
                SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a)));
        // Hats are not touched for a controller: SDL reports a mapped direction pad as four of the
        // buttons.
        buttons.GuaranteeSize(kPadButtonSlots, false);
        for (int b = 0; b < kPadButtonsRead; b++)
            buttons[b] =
                SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b))
                    ? 1
                    : 0;
        // Clears the slots from 21 on, including any beyond 26 if the caller's array was already
        // larger, so no stale press remains.
        for (int b = kPadButtonsRead; b < buttons.Size(); b++) buttons[b] = 0;
        if (PadLogEnabled() && pad < kLoggedPads) LogPoll(pad, controller, buttons);
        return true;
    }
    if (SDL_Joystick* joystick = JoystickSlot(pad))
    {
        SDL_JoystickUpdate();
        int n = SDL_JoystickNumAxes(joystick);
        axes.GuaranteeSize(n, false);
        for (int i = 0; i < n; i++) axes[i] = AxisValue(SDL_JoystickGetAxis(joystick, i));
        int h = SDL_JoystickNumHats(joystick);
        hats.GuaranteeSize(h, false);
        for (int i = 0; i < h; i++)
        {
            signed char xy[2];
            // A hat value without a direction leaves this hat's entry as it was.
            if (!HatDirection(SDL_JoystickGetHat(joystick, i), xy[0], xy[1])) continue;
            short packed;
            // Packs the bytes in memory order, x first, so a reader must take them apart bytewise
            // too. Right and up is (1, -1), the bytes 01 FF, which as a short is -255 on a
            // little-endian machine.
            std::memcpy(&packed, xy, sizeof(packed));
            hats[i] = packed;
        }
        int nb = SDL_JoystickNumButtons(joystick);
        buttons.GuaranteeSize(nb, false);
        for (int i = 0; i < nb; i++) buttons[i] = SDL_JoystickGetButton(joystick, i) ? 1 : 0;
        return true;
    }
    // Neither open worked. The index is valid, so the result is still true, but the arrays have
    // not been written.
    return true;
}

bool CalibrateJoystick(int pad, char& leftX, char& leftY, char& rightX, char& rightY,
                       char& leftTrigger, char& rightTrigger, Array<char>& buttonMap)
{
    AttachJoystick(pad);
    // These match the order in which PollJoystick stores a controller's axes, which is SDL's own:
    // left x, left y, right x, right y, left trigger, right trigger. The values are the same for a
    // raw joystick.
    leftX = 0;
    leftY = 1;
    rightX = 2;
    rightY = 3;
    leftTrigger = 4;
    rightTrigger = 5;
    buttonMap.GuaranteeSize(kPadButtonSlots, false);
    // Identity, because PollJoystick already stores each button under its SDL number.
    for (int i = 0; i < buttonMap.Size(); i++) buttonMap[i] = static_cast<char>(i);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The event log
// ---------------------------------------------------------------------------------------------

void LogEvent(SDL_Event const& event)
{
    if (!PadLogEnabled()) return;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_SHOWN: PadLog("EVENT WINDOW SHOWN"); break;
        case SDL_WINDOWEVENT_HIDDEN: PadLog("EVENT WINDOW HIDDEN"); break;
        case SDL_WINDOWEVENT_MINIMIZED: PadLog("EVENT WINDOW MINIMIZED"); break;
        case SDL_WINDOWEVENT_RESTORED: PadLog("EVENT WINDOW RESTORED"); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PadLog("EVENT WINDOW FOCUS_GAINED"); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PadLog(
                "EVENT WINDOW FOCUS_LOST (SDL ignores new pad presses without focus "
                "unless background events are allowed)");
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        // Holding a key makes the system send repeated key-down events; only the real press is
        // logged.
        if (!event.key.repeat)
            PadLog("EVENT KEYDOWN %s", SDL_GetScancodeName(event.key.keysym.scancode));
        break;
    case SDL_KEYUP: PadLog("EVENT KEYUP %s", SDL_GetScancodeName(event.key.keysym.scancode)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        PadLog("EVENT MOUSEBUTTON%s button=%d", event.type == SDL_MOUSEBUTTONDOWN ? "DOWN" : "UP",
               static_cast<int>(event.button.button));
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        PadLog("EVENT JOYBUTTON%s instance=%d rawbutton=%d",
               event.type == SDL_JOYBUTTONDOWN ? "DOWN" : "UP",
               static_cast<int>(event.jbutton.which), static_cast<int>(event.jbutton.button));
        break;
    case SDL_JOYDEVICEADDED:
        // For an added device SDL puts the device index in which, while for a removed one it is
        // the instance id. That is why the two lines use different labels.
        PadLog("EVENT JOYDEVICEADDED device=%d joysticks=%d", static_cast<int>(event.jdevice.which),
               SDL_NumJoysticks());
        break;
    case SDL_JOYDEVICEREMOVED:
        PadLog("EVENT JOYDEVICEREMOVED instance=%d joysticks=%d",
               static_cast<int>(event.jdevice.which), SDL_NumJoysticks());
        break;
    case SDL_CONTROLLERAXISMOTION:
    {
        int axis = event.caxis.axis;
        // Keeps the axis inside the six columns of aLastBucket.
        if (axis < 0 || axis > 5) break;
        int instance = static_cast<int>(event.caxis.which);
        int value = event.caxis.value;
        // Steps of 8192 give 0 to 7, and adding 1 makes them 1 to 8. Zero in the table then means
        // nothing logged yet, so the first event of an axis gets through. A value of 0 gives
        // (32768 >> 13) + 1 = 5.
        int bucket = ((value + 32768) >> 13) + 1;
        // The second modulo keeps a negative id in range: -1 becomes 15. Ids 16 apart share a row,
        // such as 3 and 19.
        int slot = ((instance % 16) + 16) % 16;
        if (bucket == aLastBucket[slot][axis]) break;
        aLastBucket[slot][axis] = bucket;
        char const* name =
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
        PadLog("EVENT CONTROLLERAXIS instance=%d axis=%s value=%d", instance, name ? name : "?",
               value);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        char const* name = SDL_GameControllerGetStringForButton(
            static_cast<SDL_GameControllerButton>(event.cbutton.button));
        PadLog("EVENT CONTROLLERBUTTON%s instance=%d button=%s",
               event.type == SDL_CONTROLLERBUTTONDOWN ? "DOWN" : "UP",
               static_cast<int>(event.cbutton.which), name ? name : "?");
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        PadLog("EVENT CONTROLLERDEVICEADDED device=%d", static_cast<int>(event.cdevice.which));
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        PadLog("EVENT CONTROLLERDEVICEREMOVED instance=%d", static_cast<int>(event.cdevice.which));
        break;
    case SDL_CONTROLLERDEVICEREMAPPED:
        PadLog("EVENT CONTROLLERDEVICEREMAPPED instance=%d", static_cast<int>(event.cdevice.which));
        break;
    case SDL_CONTROLLERTOUCHPADDOWN:
        PadLog("EVENT CONTROLLERTOUCHPADDOWN instance=%d", static_cast<int>(event.ctouchpad.which));
        break;
    case SDL_CONTROLLERTOUCHPADUP:
        PadLog("EVENT CONTROLLERTOUCHPADUP instance=%d", static_cast<int>(event.ctouchpad.which));
        break;
    default: break;
    }
}

void ResetForTesting()
{
    if (gPadLogFile) std::fclose(gPadLogFile);
    gPadLogFile = nullptr;
    // Back to undecided, so the next PadLogEnabled reads the environment again. It must change
    // along with the file pointer, as a state of 1 would send PadLog to a closed file.
    gPadLogState = 0;
    std::memset(aLastBucket, 0, sizeof(aLastBucket));
    std::memset(aLast, 0, sizeof(aLast));
    std::memset(aLastBuckets, 0, sizeof(aLastBuckets));
    std::memset(aPolls, 0, sizeof(aPolls));
    // The handles are closed before the lists are reset, since the lists are the only place that
    // keeps them.
    for (int i = 0; i < gGameControllerList.Size(); i++)
        if (gGameControllerList[i]) SDL_GameControllerClose(gGameControllerList[i]);
    for (int i = 0; i < gJoystickList.Size(); i++)
        if (gJoystickList[i]) SDL_JoystickClose(gJoystickList[i]);
    gGameControllerList.Reset();
    gJoystickList.Reset();
}

}  // namespace Input_Core
