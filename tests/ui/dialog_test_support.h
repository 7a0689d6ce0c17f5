// Test helpers for the dialogs: a dialog that records its reports, a row of a fixed height, and a
// fixture with a 592 by 349 dialog on the hand-made look.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_dialog.h"
#include "ui/zarn_dialogwidgets.h"

namespace uitest
{

class RecordingDialog : public Dialog
{
public:
    void ClickControl(DialogWidget* widget) override { reports.push_back("click " + Name(widget)); }
    void ChangedControl(DialogWidget* widget) override
    {
        reports.push_back("changed " + Name(widget));
    }
    void NextPanel(DialogPanel* panel) override
    {
        reports.push_back("next " + std::string(panel ? panel->mName.c() : "null"));
        Dialog::NextPanel(panel);
    }
    bool Done() override
    {
        reports.push_back("done");
        return true;
    }
    static std::string Name(DialogWidget* widget) { return widget ? widget->mCaption.c() : "null"; }
    // Shared, so that a test can still read the reports after the dialog is gone.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& reports = *log;
};

// A row of a fixed inner height.
class FixedRow : public DialogWidget
{
public:
    FixedRow(char const* caption, float height, bool grouped)
        : DialogWidget(String(caption)), mHeight(height), mGrouped(grouped)
    {
    }
    void Initialize() override { h = mHeight; }
    bool IsGrouped() override { return mGrouped; }
    float mHeight;
    bool mGrouped;
};

class DialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        dialog = new RecordingDialog;
        dialog->Resize(0, 0, 592, 349);
        dialog->SetBundle(&bundle);
        reports = dialog->log;
    }
    void TearDown() override { app.reset(); }
    // Adds the dialog to the application and runs its first update.
    void Open()
    {
        app->AddCPU(dialog);
        app->Step();
    }
    // Page coordinates of a row's outer rectangle's point (dx, dy).
    IPoint At(CPU* row, int dx, int dy)
    {
        ZarnPoint p = row->ConvertLocalToScreen(ZarnPoint(0, 0));
        return IPoint(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
    }
    void Tap(CPU* row, int dx, int dy)
    {
        IPoint p = At(row, dx, dy);
        app->Press(p.x, p.y);
        app->Release(p.x, p.y);
    }

    TestDialogBundle bundle;
    std::unique_ptr<UIApp> app;
    RecordingDialog* dialog = nullptr;
    std::shared_ptr<std::vector<std::string>> reports;
};

}  // namespace uitest
