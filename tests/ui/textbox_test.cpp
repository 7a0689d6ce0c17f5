// TextBox: UTF-8 editing with the caret on character boundaries, selections, filters, cleaned
// and bounded pastes, password masking, the reports of Enter, Escape and Tab, touches, the
// horizontal scroll, the clear button and the numeric mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_string_std.h"
#include "platform/os_events.h"
#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_simplecontrols.h"
#include "ui/zarn_textbox.h"

namespace
{

using uitest::UIApp;

// Edits a TextBox inside a UIApp through characters, keys, touches and pastes, and checks its
// text, caret, selection and reports. The box notifies the listener, which stores the event codes
// in the order they arrive. Keys reach the box through the application's keyboard focus, so a test
// that sends them calls Focus first. Scrolling and layout are read after a Step. ConversionTest
// reuses the fixture and attaches a TotalConversion, which ties the text to a number the test owns
// and adds a minus and a plus button.
class TextboxListener : public CPU
{
public:
    // The code is read during the call, so the list keeps what the sender carried at that moment
    // even if its next report sets another one.
    void Notify(void* sender) override { codes.push_back(static_cast<CPU*>(sender)->mNotifyEvent); }
    std::vector<int> codes;
};

class TextBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        // Fixes how updates convert to seconds: the numeric tests rely on one second being 50
        // updates.
        app->mUpdatesPerSecond = 50.0f;
        uitest::MakeFont(font);
        box = new TextBox;
        box->mFont = &font;
        box->Resize(100, 100, 300, 30);
        box->mNotifyTarget = &listener;
        app->AddCPU(box);
        app->Step();
    }
    // Resets the application while the font and the listener still exist. The box refers to both
    // of them.
    void TearDown() override { app.reset(); }
    void Focus() { box->FocusKeyboard(true); }
    void Type(char const* utf8) { box->TypeText(String(utf8)); }
    std::string Text() { return box->GetText().c(); }
    void Key(int key) { app->System_KeyDown(key); }
    // Shift goes through the application's key events with a step after each change, while the key
    // itself is delivered directly in between. Releasing Shift keeps later moves from extending
    // the selection.
    void ShiftKey(int key)
    {
        app->Key(TextBox::kKeyLeftShift, true);
        app->Step();
        Key(key);
        app->Key(TextBox::kKeyLeftShift, false);
        app->Step();
    }

    std::unique_ptr<UIApp> app;
    Font font;
    TextBox* box = nullptr;
    TextboxListener listener;
};

TEST_F(TextBoxTest, TheCaretCountsCharactersAndEditsRemoveWholeCharacters)
{
    Focus();
    // The five characters take 1, 2, 3, 4 and 1 bytes, so a caret that counted bytes would stand
    // at 11 and not at 5.
    Type("aé€😀b");
    EXPECT_EQ(Text(), "aé€😀b");
    EXPECT_EQ(box->mCursor, 5);
    struct Step
    {
        int key;  // a key code, or 0 for a Backspace character
        char const* text;
        int cursor;
    };
    // Each step starts from the text the previous one left. The first Backspace, at caret 4, has
    // to remove the four bytes of the emoji together. Backspace and Left at the start, and Right
    // and Delete at the end, change nothing.
    Step const steps[] = {
        {TextBox::kKeyLeft, "aé€😀b", 4},
        {0, "aé€b", 3},
        {TextBox::kKeyLeft, "aé€b", 2},
        {TextBox::kKeyDelete, "aéb", 2},
        {TextBox::kKeyHome, "aéb", 0},
        {0, "aéb", 0},
        {TextBox::kKeyLeft, "aéb", 0},
        {TextBox::kKeyEnd, "aéb", 3},
        {TextBox::kKeyRight, "aéb", 3},
        {TextBox::kKeyDelete, "aéb", 3},
        {0, "aé", 2},
    };
    for (Step const& s : steps)
    {
        if (s.key)
            Key(s.key);
        else
            app->System_Char(8);
        EXPECT_EQ(Text(), s.text) << "after key " << s.key;
        EXPECT_EQ(box->mCursor, s.cursor) << "after key " << s.key;
    }
    // A caret the owner left past the end (after shortening the text) is pulled back first.
    box->mCursor = 40;
    // The text has two characters here, so the caret goes from 40 to 2 and the x is appended.
    app->System_Char('x');
    EXPECT_EQ(Text(), "aéx");
}

TEST_F(TextBoxTest, TypedTextArrivesThroughThePlatformsTextInput)
{
    Focus();
    // The platform turns the window system's text into one character message per code point;
    // a malformed byte is skipped.
    OS_Core::QueueTextInput("a\xC3\xA9\xFF\xE2\x82\xAC");
    app->System_Process();
    EXPECT_EQ(Text(), "aé€");
    EXPECT_EQ(box->mCursor, 3);
}

TEST_F(TextBoxTest, BackspaceAtTheStartChangesNothingAndDoesNotRewrap)
{
    box->mMultiLine = true;
    Focus();
    // A marker no wrapping would produce: if the Backspace caused a new wrap, it would be
    // overwritten.
    box->mWrappedText = "stale";
    app->System_Char(8);
    EXPECT_EQ(box->mWrappedText, String("stale"));
    EXPECT_FALSE(box->mChanged);
}

TEST_F(TextBoxTest, FiltersRefuseOneCharacterAndKeepTheRest)
{
    struct Case
    {
        char const* name;
        std::function<void(TextBox&)> setup;
        char const* typed;
        char const* want;
    };
    // The limits count characters or drawn width, not bytes: a maximum of 3 keeps the three-byte
    // euro sign whole, and a width of 40 holds four characters of 10. Upper case leaves the é as
    // it is. A character the font has no glyph for is dropped, and the ones after it still go in.
    Case const cases[] = {
        {"allowed set",
         [](TextBox& b) {
             // The typed text contains U+0130, whose low byte equals the code of the digit 0, so a
             // filter that compared just that byte would let it in. The literal is split because
             // the 3 would otherwise be read as part of the hex escape.
             b.mFilter = TextBox::kFilterAllow;
             b.mAllowed = "0123456789";
         },
         "1a2\xC4\xB0"
         "3",
         "123"},
        {"forbidden set",
         [](TextBox& b) {
             b.mFilter = TextBox::kFilterForbid;
             b.mForbidden = "/\\";
         },
         "a/b\\é", "abé"},
        {"maximum length", [](TextBox& b) { b.mMaxLength = 3; }, "ab€cd", "ab€"},
        {"maximum width", [](TextBox& b) { b.mMaxWidth = 40.0f; }, "abcdef", "abcd"},
        {"upper case", [](TextBox& b) { b.mUpperCase = true; }, "abé", "ABé"},
        {"no glyph", [](TextBox& b) {}, "a\xE2\x82\xAC\xE2\x84\xA2z", "a€z"},
    };
    for (Case const& c : cases)
    {
        // This box never joins the application and has no focus; TypeText works without either.
        TextBox b;
        b.mFont = &font;
        c.setup(b);
        b.TypeText(String(c.typed));
        EXPECT_EQ(std::string(b.GetText().c()), c.want) << c.name;
        EXPECT_EQ(b.mCursor, b.Length()) << c.name;
    }
}

TEST_F(TextBoxTest, ASelectionIsReplacedByTypingAndByAPasteAndTheTextStaysValid)
{
    Focus();
    Type("héllo würld");
    // The caret stands after "héll", and three moves to the left with Shift take it to 1, which
    // selects characters 1 to 3.
    box->mCursor = 4;
    ShiftKey(TextBox::kKeyLeft);
    ShiftKey(TextBox::kKeyLeft);
    ShiftKey(TextBox::kKeyLeft);
    EXPECT_EQ(std::string(box->GetSelectedText().c()), "éll");
    app->System_Char(0x20AC);
    EXPECT_EQ(Text(), "h€o würld");
    EXPECT_FALSE(box->HasSelection());
    // Characters 6 and 7 are "rl". The paste shrinks to "übü", three characters, so the caret ends
    // at 6 + 3 = 9.
    box->Select(6, 8);
    box->PasteText(String("  üb\tü\x01\xFF  "));
    EXPECT_EQ(Text(), "h€o wüübüd")
        << "the tab, the control byte and the malformed byte are dropped";
    EXPECT_EQ(box->mCursor, 9);
    // A move without Shift ends the selection.
    box->Select(0, 3);
    Key(TextBox::kKeyRight);
    EXPECT_FALSE(box->HasSelection());
    // Backspace and Delete take the selection only.
    box->Select(1, 3);
    app->System_Char(8);
    EXPECT_EQ(Text(), "h wüübüd");
    // Characters 2 and 3 are "wü". Delete removes them and leaves the character after the
    // selection alone.
    box->Select(2, 4);
    Key(TextBox::kKeyDelete);
    EXPECT_EQ(Text(), "h übüd");
}

TEST_F(TextBoxTest, PastesAreTrimmedCleanedAndBounded)
{
    Focus();
    box->PasteText(String(" a\tb "));
    EXPECT_EQ(Text(), "ab");
    box->PasteText(String("c\nd"));
    EXPECT_EQ(Text(), "abcd") << "a line break only goes in where newlines are allowed";
    box->mAllowNewlines = true;
    // The carriage return is dropped and the line feed kept, so a Windows line ending becomes one
    // newline.
    box->PasteText(String("e\r\nf"));
    EXPECT_EQ(Text(), "abcde\nf");
    box->SetText(String(""));
    // About a megabyte in which every seventh byte is a control character. The length still
    // reaches kPasteLimit exactly, so the dropped bytes do not use up the limit.
    std::string mega(1 << 20, 'x');
    for (size_t i = 0; i < mega.size(); i += 7) mega[i] = '\x07';
    box->PasteText(FromStdString(mega));
    EXPECT_EQ(box->Length(), TextBox::kPasteLimit);
    EXPECT_EQ(Text().find('\x07'), std::string::npos);
}

TEST_F(TextBoxTest, APasswordBoxShowsStarsAndNeverItsText)
{
    // The star has a texture of its own, so the drawn glyphs tell stars from letters.
    Sprite star;
    // The star gets texture 41 and the letters of the test font are drawn with 40, which is how
    // the loop below tells them apart.
    uitest::MakeSprite(star, 41, 8, 10);
    font.ManualLoad('*', star, ZarnPoint(), 10.0f);
    box->mPassword = true;
    Focus();
    Type("sé cret");
    EXPECT_EQ(std::string(box->GetShownText().c()), "*******") << "one star per character";
    app->DrawFrame();
    int stars = 0;
    int letters = 0;
    for (RecordedDraw const& d : app->rec.core.draws)
    {
        // Four vertices make one quad, so the count holds whether glyphs are drawn singly or
        // batched into one draw.
        int quads = static_cast<int>(d.vertices.size()) / 4;
        if (d.texture == 41) stars += quads;
        if (d.texture == 40) letters += quads;
    }
    EXPECT_EQ(stars, 7);
    EXPECT_EQ(letters, 0) << "not even the character just typed shows";
}

TEST_F(TextBoxTest, EnterEscapeAndTabReportInTheirOrder)
{
    // Code 6 reports the edit. Enter sends its own code 4 before it, while Escape and Tab send 5
    // and 10 after it.
    struct Case
    {
        int key;
        std::vector<int> codes;
    };
    Case const cases[] = {
        {TextBox::kKeyReturn, {4, 6}},
        {TextBox::kKeyEscape, {6, 5}},
        {TextBox::kKeyTab, {6, 10}},
    };
    for (Case const& c : cases)
    {
        listener.codes.clear();
        // Each of the three keys takes the focus away, so it is set again for every case. The
        // typed z provides the edit that code 6 reports.
        Focus();
        app->System_Char('z');
        Key(c.key);
        EXPECT_EQ(listener.codes, c.codes) << "key " << c.key;
        EXPECT_EQ(app->mKeyboardFocus, nullptr);
    }
    // Without an edit, leaving reports no change.
    listener.codes.clear();
    Focus();
    Key(TextBox::kKeyReturn);
    EXPECT_EQ(listener.codes, std::vector<int>{4});
}

TEST_F(TextBoxTest, ATouchPlacesTheCaretOnACharacterBoundary)
{
    box->SetText(String("aé€bc"));
    // Without the clear button and with a fixed inset, the text starts at 100 + 20 = 120.
    box->mClearButtonOn = false;
    box->mInsetX = 20;
    app->Step();
    // The text starts at x 120; each character is 10 wide.
    app->Press(110, 110);
    app->Release(110, 110);
    EXPECT_EQ(app->mKeyboardFocus, box);
    EXPECT_EQ(box->mCursor, 0);
    // 145 is 25 into the text, in the middle of the third character, and gives position 2. Touches
    // left of the text and far to its right give the first and the last position.
    app->Press(145, 110);
    app->Release(145, 110);
    EXPECT_EQ(box->mCursor, 2);
    app->Press(390, 110);
    app->Release(390, 110);
    EXPECT_EQ(box->mCursor, 5);
    // A drag selects from where it began.
    app->Press(132, 110);
    // The press at 132 lies in character 1 and the drag ends at 155, in character 3, so characters
    // 1 and 2 are selected.
    app->Move(155, 110);
    app->Release(155, 110);
    EXPECT_EQ(std::string(box->GetSelectedText().c()), "é€");
    box->mAlignment = 0;
    // With the caret back at 0, the 1 expected below can only come from the touch.
    box->mCursor = 0;
    ZarnPoint p = box->GetDrawTextPos();
    app->Press(static_cast<int>(p.x) + 1, 110);
    app->Release(static_cast<int>(p.x) + 1, 110);
    EXPECT_EQ(box->mCursor, 1) << "centred text advances the touched position by one";
}

TEST_F(TextBoxTest, TheScrollFollowsTheCaretOnlyWhenItMovesAndNeverGoesNegative)
{
    Focus();
    // Forty characters of 10 need 400, more than the 300 of the box, so the text has to scroll.
    for (int i = 0; i < 40; i++) app->System_Char('m');
    app->Step();
    float scrolled = box->mScrollX;
    EXPECT_GT(scrolled, 0.0f);
    ZarnRect c = box->GetDrawCursorRect();
    EXPECT_LE(c.x, box->x + box->w - 3.0f - 15.0f);
    // Further updates without a caret move must not let the scroll creep on.
    app->Step(3);
    EXPECT_EQ(box->mScrollX, scrolled) << "no move, no scroll";
    Key(TextBox::kKeyHome);
    app->Step();
    EXPECT_EQ(box->mScrollX, 0.0f);
}

TEST_F(TextBoxTest, TheClearButtonEmptiesTheBoxAndNarrowsTheTextArea)
{
    Focus();
    Type("abc");
    app->Step();
    EXPECT_EQ(box->mClearButton.w, 20.0f);
    // The button's place is relative to the box: 280 + 20 reaches the right edge at 300. The touch
    // at 390 on the screen is 290 in the box, the middle of the button.
    EXPECT_EQ(box->mClearButton.x, 280.0f);
    listener.codes.clear();
    app->Press(390, 110);
    app->Release(390, 110);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(box->mCursor, 0);
    EXPECT_TRUE(box->mChanged);
    EXPECT_EQ(app->mKeyboardFocus, box) << "the box keeps the focus";
    EXPECT_EQ(listener.codes, std::vector<int>{8});
}

// ---------------------------------------------------------------------------------------------
// The numeric mode
// ---------------------------------------------------------------------------------------------

class ConversionTest : public TextBoxTest
{
protected:
    // Fills in the conversion before the box receives it and draws once, after which the value
    // already lies within its limits. The box writes through the value pointer, so the variable
    // has to stay alive while the conversion is in use.
    SmartPointer<TextBox::TotalConversion> Attach(uint16_t kind, void* value, float minimum,
                                                  float maximum, float step)
    {
        SmartPointer<TextBox::TotalConversion> tc(new TextBox::TotalConversion);
        tc->mKind = static_cast<uint16_t>(kind | TextBox::TotalConversion::kSetUp);
        tc->mValue = value;
        tc->mFormat = "%.2f";
        tc->mMinimum = minimum;
        tc->mMaximum = maximum;
        tc->mStep = step;
        box->SetConversion(tc);
        box->mCallback = [this](void*) { callbacks++; };
        app->DrawFrame();
        return tc;
    }
    void Press(int button)
    {
        // Button 0 is the minus and button 1 the plus. The centre is converted to screen
        // coordinates because touches are sent in those.
        Button* b = box->mConversion->mButtons[button];
        ZarnPoint at = b->ConvertLocalToScreen(ZarnPoint(b->w / 2.0f, b->h / 2.0f));
        app->Press(static_cast<int>(at.x), static_cast<int>(at.y));
        app->Release(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    int callbacks = 0;
};

TEST_F(ConversionTest, SecondsOfUpdatesStayInRangeAndStepByTheStep)
{
    int updates = 0;
    // The value is held in updates, but the limits and the step are given in seconds: at 50
    // updates a second they are 50, 500 and 25. The initial 0 is raised to 50 at once.
    auto tc = Attach(TextBox::TotalConversion::kUpdates, &updates, 1.0f, 10.0f, 0.5f);
    EXPECT_EQ(updates, 50);
    EXPECT_EQ(Text(), "1");
    EXPECT_EQ(tc->mButtons.Size(), 2);
    EXPECT_FALSE(box->mClearButtonOn);
    EXPECT_EQ(box->mInsetX, 30) << "the text area starts right of the minus button";
    // Three steps of 25 lead from 50 to 125, which is 2.50 seconds.
    for (int i = 0; i < 3; i++) Press(1);
    EXPECT_EQ(updates, 125);
    EXPECT_EQ(Text(), "2.50");
    // Unbounded, 30 more presses would reach 875, and the 40 presses of minus would then go below
    // zero; both runs stop at their limit.
    for (int i = 0; i < 30; i++) Press(1);
    EXPECT_EQ(updates, 500);
    for (int i = 0; i < 40; i++) Press(0);
    EXPECT_EQ(updates, 50);
    // Each press calls the callback twice: as the child's report and as the step's; a press at
    // the limit still calls it.
    EXPECT_EQ(callbacks, 2 * 73);
}

TEST_F(ConversionTest, OnlyNumbersAreTypedAndTakenOverWhenTheFocusGoes)
{
    float value = 2.0f;
    Attach(TextBox::TotalConversion::kFloat, &value, 0.0f, 5.0f, 1.0f);
    box->FocusKeyboard(true);
    Key(TextBox::kKeyEnd);
    // Four Backspaces clear "2.00". The filter then refuses the x and the e.
    for (int i = 0; i < 4; i++) app->System_Char(8);
    Type("x3.5e");
    EXPECT_EQ(Text(), "3.5");
    EXPECT_EQ(value, 2.0f);
    // Losing the focus is what writes the number to the variable and formats the text again; until
    // then the value keeps its 2.
    box->FocusKeyboard(false);
    EXPECT_EQ(value, 3.5f);
    EXPECT_EQ(Text(), "3.50");
    box->FocusKeyboard(true);
    box->SelectAll();
    // The selection makes the 9 replace the whole text. It is above the maximum and comes out as
    // 5.
    Type("9");
    box->FocusKeyboard(false);
    EXPECT_EQ(value, 5.0f);
}

TEST_F(ConversionTest, AMinimumAboveTheMaximumWins)
{
    float value = 0.0f;
    // The limits are the wrong way round, 8 to 2. The minimum is what counts: plus would give 9
    // and minus 7, and both end at 8.
    Attach(TextBox::TotalConversion::kFloat, &value, 8.0f, 2.0f, 1.0f);
    EXPECT_EQ(value, 8.0f);
    Press(1);
    EXPECT_EQ(value, 8.0f);
    Press(0);
    EXPECT_EQ(value, 8.0f);
}

}  // namespace
