// Hostile input for the text box and the tweak panel: random bytes typed, pasted and mixed with
// editing keys and selections leave valid UTF-8 without control characters and the caret on a
// character boundary; a tweak panel deleted while one of its key grabbers runs leaves nothing
// behind that calls into it. Runs under ASan.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/zarn_string_std.h"
#include "platform/platform_test_home.h"
#include "ui/tweakpanel_test_support.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_textbox.h"

namespace
{

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUTF8(std::string const& s)
{
    // Each turn of the loop reads one whole character, starting at its lead byte, and moves i past
    // it. An empty string is valid.
    size_t i = 0;
    while (i < s.size())
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80)
        {
            i++;
            continue;
        }
        // The number of continuation bytes that must follow. A stray continuation byte, C0, C1 and
        // anything from F5 up give 0 and are refused below, since no valid character starts with
        // them.
        int more = (c >= 0xC2 && c <= 0xDF)   ? 1
                   : (c >= 0xE0 && c <= 0xEF) ? 2
                   : (c >= 0xF0 && c <= 0xF4) ? 3
                                              : 0;
        // A character cut off at the end fails here, before its missing bytes are read: E2 at
        // index 0 of a two-byte string gives 0 + 2 >= 2.
        if (more == 0 || i + more >= s.size()) return false;
        // Keeps the payload bits of the lead byte: the mask is 1F, 0F or 07 for one, two or three
        // bytes to follow.
        unsigned code = c & (0x3F >> more);
        for (int k = 1; k <= more; k++)
        {
            unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            code = (code << 6) | (n & 0x3F);
        }
        // The smallest code each length may carry. E0 80 80 decodes to 0, below 0x800, and is
        // refused as overlong; ED A0 80 decodes to D800, a surrogate.
        unsigned const least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

bool HasControl(std::string const& s, bool newlines)
{
    // The loop variable has to be unsigned: as a negative char, a byte of a multi-byte character
    // would count as less than 32.
    for (unsigned char c : s)
        if ((c < 32 && !(newlines && c == '\n')) || c == 127) return true;
    return false;
}

TEST(TextBoxRobustTest, RandomBytesKeysAndSelectionsKeepTheTextValid)
{
    testhome::Enter();
    uitest::UIApp app;
    Font font;
    uitest::MakeFont(font);
    // The fixed seed repeats the same sequence on each run, so the round and step in a failure
    // message lead back to the same input.
    std::mt19937 random(20261217);
    int const keys[] = {TextBox::kKeyLeft, TextBox::kKeyRight,  TextBox::kKeyHome,
                        TextBox::kKeyEnd,  TextBox::kKeyDelete, TextBox::kKeyUp,
                        TextBox::kKeyDown, TextBox::kKeyPageUp, TextBox::kKeyPageDown,
                        TextBox::kKeyCopy};
    for (int round = 0; round < 40; round++)
    {
        // The different divisors mix the modes. Round 6, for example, is multi-line, allows
        // newlines, masks as a password and is limited to 17 characters.
        TextBox* box = new TextBox;
        box->mFont = &font;
        box->Resize(10, 10, 200, 60);
        box->mMultiLine = round % 3 == 0;
        box->mAllowNewlines = round % 2 == 0;
        box->mPassword = round % 5 == 1;
        box->mMaxLength = round % 4 == 2 ? 17 : 0;
        if (round % 6 == 3)
        {
            box->mFilter = TextBox::kFilterForbid;
            box->mForbidden = "abc";
        }
        app.AddCPU(box);
        app.Step();
        box->FocusKeyboard(true);
        for (int step = 0; step < 300; step++)
        {
            int what = static_cast<int>(random() % 6);
            if (what == 0)
            {
                std::string bytes(random() % 40, '\0');
                for (char& b : bytes) b = static_cast<char>(random() % 256);
                box->PasteText(FromStdString(bytes));
            }
            else if (what == 1)
            {
                // The range takes in surrogates, and the occasional subtraction of 0x100 turns
                // small codes negative.
                box->Char(static_cast<int>(random() % 0x110000) - (random() % 4 == 0 ? 0x100 : 0));
            }
            else if (what == 2)
            {
                box->Char(8);
            }
            else if (what == 3)
            {
                app.System_KeyDown(keys[random() % (sizeof(keys) / sizeof(keys[0]))]);
                box->FocusKeyboard(true);
            }
            else if (what == 4)
            {
                int n = box->Length() + 4;
                // Both ends run from -2 to Length() + 1, so selections may start before the text,
                // end after it or be reversed.
                box->Select(static_cast<int>(random() % n) - 2, static_cast<int>(random() % n) - 2);
            }
            else
            {
                // The owner shortens the text under the caret.
                std::string text = box->GetText().c();
                if (!text.empty() && random() % 8 == 0) box->SetText(String("x"));
            }
            // The checks run after each step and not just at the end of a round, so a failure
            // names the step that broke the text.
            std::string text = box->GetText().c();
            ASSERT_TRUE(ValidUTF8(text)) << "round " << round << " step " << step;
            ASSERT_FALSE(HasControl(text, box->mAllowNewlines))
                << "round " << round << " step " << step;
            ASSERT_GE(box->mCursor, 0);
            ASSERT_LE(box->mCursor, box->Length());
            if (box->mMaxLength > 0) ASSERT_LE(box->Length(), box->mMaxLength);
            if (box->mPassword)
                ASSERT_EQ(std::string(box->GetShownText().c()).find_first_not_of('*'),
                          std::string::npos);
        }
        app.DrawFrame();
        box->Kill();
        app.Step(2);
    }
}

TEST(TweakPanelRobustTest, APanelDeletedDuringAKeyGrabLeavesTheGrabberHarmless)
{
    testhome::Enter();
    uitest::UIApp app;
    Font font;
    uitest::MakeFont(font);
    // The test deletes this panel itself, while its key grabber is still waiting for a key.
    uitest::LookPanel* panel = new uitest::LookPanel(&font);
    panel->Resize(0, 0, 400, 500);
    panel->mContentRect = ZarnRect(0, 30, 400, 470);
    CPanelControl_Keygrabber* key =
        panel->StartGroup(String("G"), true, false, true)->AddKeyGrabber(String("K"), 44);
    app.AddCPU(panel);
    app.Step(2);
    app.DrawFrame();
    // The row has its place on the screen only after the steps and the draw above.
    ZarnPoint p = key->ConvertLocalToScreen(ZarnPoint(20, 10));
    app.Press(static_cast<int>(p.x), static_cast<int>(p.y));
    app.Release(static_cast<int>(p.x), static_cast<int>(p.y));
    // Without a running grab the deletion below would prove nothing.
    ASSERT_TRUE(key->mGrabbing);
    // The panel leaves the application before it is deleted, so the application is not left
    // holding it as a child.
    app.RemoveCPU(panel);
    delete panel;
    // Press and release are each followed by updates, to give a grabber that outlived its panel
    // the chance to act on the key.
    app.Key(4, true);
    app.Step(5);
    app.Key(4, false);
    app.Step(5);
}

}  // namespace
