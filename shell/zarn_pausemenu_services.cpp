// The pause menu's use of the shell's other menus (shell/internal/zarn_menu_services.h).
//
// Stand-ins until the pad navigation helpers, the message box, the settings dialog and the
// touch-controls editor are in this build: the gamepad is read directly (confirm and back
// buttons, no directions), a question waits in MenuPendingQuestion for an answer, and no
// settings dialog opens.
#include <utility>

#include "app/zarn_input.h"
#include "engine/zarn_console.h"
#include "shell/internal/zarn_menu_services.h"
#include "shell/zarn_myapp.h"
#include "ui/zarn_grabbers.h"

namespace
{

std::function<void(String)> gPendingAnswer;

}  // namespace

bool MenuPadActive()
{
    MyApp* app = TheApp();
    return app && app->mUseController && !app->mTouchControls && gInputPtr &&
           gInputPtr->GetJoystickCount() > 0;
}

bool MenuPadPressed(int button)
{
    if (!MenuPadActive() || button < 0 || button > 22) return false;
    for (int pad = 0; pad < gInputPtr->GetJoystickCount(); pad++)
        if (IsJoystickButtonPressed(pad, button)) return true;
    return false;
}

int MenuPadDirection()
{
    return 0;
}

ZarnPoint MenuPadStick()
{
    return ZarnPoint(0.0f, 0.0f);
}

void MenuDrawPadFocus(Sprite&, ZarnPoint) {}

bool MenuMessageBoxActive()
{
    return static_cast<bool>(gPendingAnswer);
}

bool MenuDialogHoldsBack()
{
    return false;
}

void MenuAskYesNo(String text, ZarnPoint, std::function<void(String)> answer)
{
    gConsole.Out("Question: %s", text.c());
    gPendingAnswer = std::move(answer);
}

// Answers the waiting question (for the tests of the menus until the message box exists).
void MenuAnswerQuestion(String answer)
{
    std::function<void(String)> callback = std::move(gPendingAnswer);
    gPendingAnswer = nullptr;
    if (callback) callback(answer);
}

bool MenuOpenSettings(CPU*)
{
    return false;
}

void MenuKillControlGadget() {}

bool MenuPadLook(ZarnPoint&)
{
    return false;
}

void MenuPickControls(std::function<void()> done)
{
    // No picker in this build: the keys keep their defaults and the start goes on.
    if (done) done();
}
