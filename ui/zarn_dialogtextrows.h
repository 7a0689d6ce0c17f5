// The dialog rows that choose from a list or edit text: DialogList, DialogTextbox and
// DialogNumberbox. They follow the rules of the other rows (zarn_dialogwidgets.h): grouped,
// laid out by their panel, reporting to their dialog through ChangedControl.
//
// DialogList shows its caption and the name of the chosen entry; a tap slides in a page of its
// own with one button per choice, and picking one stores its value, reports the change and
// slides back. Choice values must not be negative; the owner fills mChoices before the row is
// added to a panel.
//
// DialogTextbox binds a String to an embedded TextBox right of the caption; every report of the
// box (commit, cancel, focus lost, Tab, the clear button) stores the text and reports a change.
// DialogNumberbox binds an int shown as decimal digits between a decrease and an increase
// arrow; what is typed or stepped is kept between the minimum and the maximum (the minimum wins
// when they cross). Without arrow sprites in the dialog's look, the arrows are squares as high
// as the box with a minus and a plus drawn on them.
//
// Main thread only.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"
#include "ui/zarn_button.h"
#include "ui/zarn_dialogwidgets.h"
#include "ui/zarn_textbox.h"

class DialogList : public DialogWidget
{
public:
    struct Choice
    {
        String mName;
        int mValue = 0;
    };

    DialogList(String caption, char* value);
    ~DialogList() override;

    void Initialize() override;
    void Draw() override;
    void Notify(void* sender) override;
    void TouchEnd(int x, int y) override;
    bool TakesFocus() override { return true; }
    void Activate() override;
    bool StepValue(int direction) override;

    // Appends a choice.
    void AddChoice(String name, int value);

    char* mValue;
    Array<Choice> mChoices;
    Array<int> mIndexMap;
    DialogPanel* mChoicePage = nullptr;
};

class DialogTextbox : public DialogWidget
{
public:
    DialogTextbox(String caption, String* value);
    ~DialogTextbox() override;

    void Initialize() override;
    void Draw() override;
    void Notify(void* sender) override;
    // The keyboard goes to the text box until it commits or cancels.
    bool TakesFocus() override { return true; }
    void Activate() override;

    String* mValue;
    TextBox mTextBox;
};

class DialogNumberbox : public DialogWidget
{
public:
    // The width sample is a text whose width in the dialog's font sets the box's width.
    DialogNumberbox(String caption, int* value, int minimum, int maximum, String widthSample);
    ~DialogNumberbox() override;

    void Initialize() override;
    void Draw() override;
    void Notify(void* sender) override;
    bool TakesFocus() override { return true; }
    void Activate() override;
    bool StepValue(int direction) override;

    int Clamp(int v) const { return std::max(mMinimum, std::min(v, mMaximum)); }

    int* mValue;
    String mWidthSample;
    TextBox mTextBox;
    Button mIncrease;
    Button mDecrease;
    int mMinimum;
    int mMaximum;

private:
    void ShowValue();
};
