// A markup page with every item kind, and each browser screen, drawn with the game's sheets on a
// real OpenGL 3.2 core context, read back and checked; the frames are written as PNGs into the
// folder named by BRINDLEMARK_ARTEFACTS. Runs only in the CTest that wraps the test program in
// xvfb-run (it sets BRINDLEMARK_XVFB); elsewhere it is skipped.
#include <functional>
#include <memory>

#include "graphics/zarn_bundle_fundialog.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_tiles.h"
#include "markup/zarn_browser.h"
#include "ui/ui_pixel_support.h"
#include "ui/ui_test_support.h"

namespace
{

using Pixels = std::vector<unsigned char>;
uitest::Rgba const kBackdrop{26, 26, 31, 255};

// The page of every item kind: words in three fonts, colours, alignment, a picture, a scaled
// picture, custom areas (frame, button, experience bar), a check box, a text field, a fill
// line, a link, a record with a custom area over it, confine, tab and cursor moves.
char const* const kEveryKind =
    "<SETUP borders=10><CENTER><FONT LARGE>EVERY ITEM<BR><LEFT><FONT NORMAL>"
    "Plain <COLOR #FF6060>red <COLOR #60FF60>green <COLOR>and <FONT SMALL>small <FONT TINY>tiny<BR>"
    "<FONT NORMAL><IMG OK_BUTTON> <IMG CANCEL_BUTTON scale=0.5> <CUSTOM 60,24 _box> <CUSTOM 90,30 "
    "x:PRESS>"
    "<BR><CUSTOM 200,24 _xp:3:10><SPACE 20><CHECKBOX karma trash ID=tick><BR>"
    "<TEXTBOX WIDTH=200 ID=name DEFAULT=typed><BR><FILLLINE 3><BR>"
    "<LINK CMD=go>a link</LINK><TAB 60%><RIGHT>right side<BR><LEFT>"
    "<CONFINE 10% 50%>confined words wrap inside their band here</CONFINE>"
    "<RECORD r>recorded</RECORD><CUSTOMFROMRECORD r><MOVECURSOR +20,0>moved<NULL>";

class MarkupPixelTest : public uitest::PixelFixture<800, 600>
{
protected:
    void SetUp() override
    {
        PixelFixture::SetUp();
        if (IsSkipped()) return;
        app = std::make_unique<uitest::UIApp>(sGraphics);
        play = std::make_unique<Bundle_Play>();
        tiles = std::make_unique<Bundle_Tiles>();
        dialog = std::make_unique<Bundle_FunDialog>();
        play->Load();
        tiles->Load();
        gBundle_Play = play.get();
        gBundle_Tiles = tiles.get();
        gBundle_FunDialog = dialog.get();
        ASSERT_GT(play->mPages.Size(), 0) << "the Play sheet did not load";
    }
    void TearDown() override
    {
        app.reset();
        gBundle_Play = nullptr;
        gBundle_Tiles = nullptr;
        gBundle_FunDialog = nullptr;
        PixelFixture::TearDown();
    }
    Pixels Shot(char const* name) { return Frame(*app, name, 0.1f, 0.1f, 0.12f); }
    // Pixels in the rectangle that differ from the backdrop.
    static int Changed(Pixels const& frame, int x0, int y0, int x1, int y1)
    {
        return CountDifferent(frame, x0, y0, x1, y1, kBackdrop, 6);
    }

    std::unique_ptr<uitest::UIApp> app;
    std::unique_ptr<Bundle_Play> play;
    std::unique_ptr<Bundle_Tiles> tiles;
    std::unique_ptr<Bundle_FunDialog> dialog;
};

TEST_F(MarkupPixelTest, APageOfEveryItemKind)
{
    Browser* browser = new Browser;
    browser->mTitle = "EVERY KIND";
    browser->mMarkup = kEveryKind;
    browser->Resize(60, 40, 680, 540);
    app->AddCPU(browser);
    app->Step(3);
    MyMLBox& box = browser->mBox;
    ASSERT_TRUE(box.IsReady());
    bool kinds[32] = {};
    for (int i = 0; i < box.mItems.GetCount(); i++) kinds[box.mItems[i]->mKind] = true;
    for (int kind : {kMLText, kMLColor, kMLImage, kMLFillLine, kMLSpace, kMLTextBox, kMLCheckBox})
        EXPECT_TRUE(kinds[kind]) << kind;
    Pixels frame = Shot("markup_every_kind");
    // The box area holds drawing all over: words, pictures and frames.
    EXPECT_GT(Changed(frame, 90, 120, 700, 400), 20000);
    // The red word is drawn in red.
    int red = 0;
    for (int y = 100; y < 300; y++)
        for (int x = 60; x < 740; x++)
        {
            uitest::Rgba p = At(frame, x, y);
            red += p.r > 200 && p.g < 140 && p.b < 140;
        }
    EXPECT_GT(red, 20);

    // The text field and the experience bar, where the page put them: the field is white with
    // its text in a dark ink, and the bar is filled light for its first 30 % and dark beyond.
    ZarnRect field, bar;
    for (int i = 0; i < box.mItems.GetCount(); i++)
    {
        MLObject* item = box.mItems[i].GetPointer();
        ZarnRect r(browser->x + box.x + item->x - box.mScroll.x,
                   browser->y + box.y + item->y - box.mScroll.y, item->w, item->h);
        if (item->mKind == kMLTextBox) field = r;
        if (item->mKind == kMLImage && static_cast<MLImage*>(item)->mName == "_xp:3:10") bar = r;
    }
    ASSERT_GT(field.w, 100);
    ASSERT_GT(bar.w, 100);
    int white = 0, ink = 0;
    for (int y = static_cast<int>(field.y) + 2; y < static_cast<int>(field.y + field.h) - 2; y++)
        for (int x = static_cast<int>(field.x) + 2; x < static_cast<int>(field.x + field.w) - 2;
             x++)
        {
            uitest::Rgba p = At(frame, x, y);
            white += p.r > 230 && p.g > 230 && p.b > 230;
            ink += p.r + p.g + p.b < 300;
        }
    EXPECT_GT(white, field.w * field.h / 3) << "the field is white";
    EXPECT_GT(ink, 30) << "the field's text shows on it";
    auto mean = [&](float from, float to) {
        int sum = 0, n = 0;
        for (int y = static_cast<int>(bar.y) + 6; y < static_cast<int>(bar.y + bar.h) - 6; y++)
            for (int x = static_cast<int>(bar.x + 4 + (bar.w - 8) * from);
                 x < static_cast<int>(bar.x + 4 + (bar.w - 8) * to); x++)
            {
                uitest::Rgba p = At(frame, x, y);
                sum += p.r + p.g + p.b;
                n++;
            }
        return n ? sum / n : -1;
    };
    int filled = mean(0.02f, 0.25f), empty = mean(0.8f, 0.98f);
    EXPECT_LT(empty, 300) << "the unfilled part is dark";
    EXPECT_GT(filled, empty + 120) << "the filled part is lighter";
    EXPECT_LT(filled, 3 * 240) << "and not a white block";
}

TEST_F(MarkupPixelTest, EachBrowserScreen)
{
    struct Screen
    {
        char const* name;
        std::function<Browser*()> make;
    };
    Screen const screens[] = {
        {"browser_pending",
         [] {
             Browser* b = new Browser;
             b->mTitle = "LOADING";
             return b;
         }},
        {"browser_page",
         [] {
             Browser* b = new Browser;
             b->mTitle = "NEWS";
             b->mMarkup =
                 "<BKGCOLOR #203050><CENTER><FONT LARGE>Hello #username<BR><FONT NORMAL>"
                 "A browser page with a <LINK CMD=close>close link</LINK>.";
             return b;
         }},
        {"pzbrowser_page",
         [] {
             PZBrowser* b = new PZBrowser;
             b->mTitle = "CHOOSE";
             b->mMarkup =
                 "<CENTER>Pick one<BR><LINK CMD=ok><IMG OK_BUTTON></LINK> "
                 "<LINK CMD=Cancel><IMG CANCEL_BUTTON></LINK>";
             b->mBox.mLinkListener = b;
             return b;
         }},
        {"msgbrowser_message",
         [] {
             MsgBrowser* b = new MsgBrowser;
             b->mMessage = "<CENTER><BR>A message box<BR><CUSTOM 120,30 x:OK>";
             return b;
         }},
    };
    for (Screen const& s : screens)
    {
        SCOPED_TRACE(s.name);
        Browser* b = s.make();
        b->Resize(100, 60, 600, 440);
        app->AddCPU(b);
        app->Step(2);
        Pixels frame = Shot(s.name);
        EXPECT_GT(Changed(frame, 100, 60, 700, 500), 600 * 440 / 4);
        // A button's label reads on its dark art (the message box's background is transparent
        // black).
        MyMLBox& box = b->mBox;
        for (int i = 0; i < box.mItems.GetCount(); i++)
        {
            MLObject* item = box.mItems[i].GetPointer();
            if (item->mKind != kMLImage || !(static_cast<MLImage*>(item)->mName == "x:OK"))
                continue;
            int x0 = static_cast<int>(b->x + box.x + item->x - box.mScroll.x);
            int y0 = static_cast<int>(b->y + box.y + item->y - box.mScroll.y);
            int light = 0;
            for (int y = y0; y < y0 + static_cast<int>(item->h); y++)
                for (int x = x0 + 10; x < x0 + static_cast<int>(item->w) - 10; x++)
                {
                    uitest::Rgba p = At(frame, x, y);
                    light += p.r > 140 && p.g > 140 && p.b > 140;
                }
            EXPECT_GT(light, 20) << "the OK label shows";
        }
        b->Kill();
        app->Step(2);
    }
}

}  // namespace
