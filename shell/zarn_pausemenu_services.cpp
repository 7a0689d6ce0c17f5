// The pause menu's use of the shell's other menus (shell/internal/zarn_menu_services.h): the
// pad navigation helpers, the message box, the settings dialog through the wipe, the touch-
// controls editor, the gamepad's look stick and the first-start control picker.
#include <utility>

#include "app/zarn_app.h"
#include "shell/internal/zarn_menu_services.h"
#include "shell/zarn_controlpicker.h"
#include "shell/zarn_messagebox.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_padinject.h"
#include "shell/zarn_padnav.h"
#include "shell/zarn_settingsdialog.h"
#include "shell/zarn_touchedit.h"
#include "shell/zarn_wipe.h"
#include "ui/zarn_dialog.h"

bool MenuPadActive()
{
    return PadUIActive();
}

bool MenuPadPressed(int button)
{
    return PadUIPressed(button);
}

int MenuPadDirection()
{
    return PadUIDirection();
}

ZarnPoint MenuPadStick()
{
    return PadUIStick();
}

void MenuDrawPadFocus(Sprite& sprite, ZarnPoint centre)
{
    DrawPadFocus(sprite, centre);
}

bool MenuMessageBoxActive()
{
    return IsMsgBoxActive();
}

bool MenuDialogHoldsBack()
{
    App* app = gAppPtr;
    if (!app || app->mBackButtonList.GetCount() == 0) return false;
    // A dialog that was killed (closing through its wipe, or closed under the menu) no longer
    // holds the back button.
    CPU* last = app->mBackButtonList[app->mBackButtonList.GetCount() - 1];
    return last && !last->IsKilled() && dynamic_cast<Dialog*>(last) != nullptr;
}

void MenuAskYesNo(String text, ZarnPoint centre, std::function<void(String)> answer)
{
    MsgBox* box = new MsgBox();
    box->GoX(text, centre, 1, std::move(answer));
}

bool MenuOpenSettings(CPU* pauseMenu)
{
    MyApp* app = TheApp();
    if (!app) return false;
    GameSettingsDialog* dialog = app->GoSettings();
    if (!dialog) return false;
    dialog->mPauseMenu = pauseMenu;
    new Transition(nullptr, dialog);
    return true;
}

void MenuKillControlGadget()
{
    if (!gControlGadget) return;
    ControlGadget* gadget = gControlGadget;
    gControlGadget = nullptr;
    gadget->Kill();
}

bool MenuPadLook(ZarnPoint& direction)
{
    if (!gPadLooking) return false;
    direction = gPadLookDirection;
    return true;
}

void MenuPickControls(std::function<void()> done)
{
    PickControls* picker = new PickControls();
    picker->Go([done](CPU*) {
        if (done) done();
    });
}
