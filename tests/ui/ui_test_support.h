// Test helpers for the widgets: a headless application whose drawing goes to a recording
// graphics core (tests/graphics/graphics_recorder.h), whose keyboard is scripted through the
// input service's inject hook and whose touches, wheel and back button are OS messages handed to
// the dispatch; hand-made sprites and a dialog look built from them.
#pragma once

#include <set>

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "app/zarn_headless.h"
#include "graphics/graphics_recorder.h"
#include "graphics/zarn_dialogwidgetbundle.h"
#include "graphics/zarn_sprite.h"

namespace uitest
{

// Forwards the application's drawing calls to one Graphics.
class ForwardGraphics : public AppGraphicsLink
{
public:
    explicit ForwardGraphics(Graphics& graphics) : g(graphics) {}
    int PageWidth() override { return g.GetPageWidth(); }
    int PageHeight() override { return g.GetPageHeight(); }
    float ReservedMarginX() override { return g.GetReservedMargins().x; }
    float ReservedMarginY() override { return g.GetReservedMargins().y; }
    void PushClip() override { g.PushClip(); }
    void Clip(ZarnRect r) override { g.Clip(r.x, r.y, r.w, r.h); }
    void PopClip() override { g.PopClip(); }
    void PushTranslate() override { g.PushTranslate(); }
    void PopTranslate() override { g.PopTranslate(); }
    void PushColor() override { g.PushColor(); }
    void PopColor() override { g.PopColor(); }
    void Translate(float x, float y) override { g.Translate(x, y); }
    ZarnRect GetClipRect() override { return g.GetClipRect(); }
    ZarnPoint GetTranslate() override { return g.GetTranslate(); }
    void SetTranslate(ZarnPoint p) override { g.SetTranslate(p); }
    ZarnPoint GetBaseTranslate() override { return g.GetBaseTranslate(); }
    void SetBaseTranslate(ZarnPoint p) override { g.SetBaseTranslate(p); }

    Graphics& g;
};

// Keys held in the scripted keyboard (read by the input service at every Step).
std::set<int>& HeldKeys();

// The application of a widget test: an 800 by 600 page on a recording core, the input service
// started with the scripted keyboard.
class UIApp : public App
{
public:
    explicit UIApp(::Graphics* graphics = nullptr);
    ~UIApp() override;

    // One application update: background objects (the input service) and the CPU tree.
    void Step(int n = 1);
    // Touches in page coordinates; button -1 is the left button or a finger, 1 the right and
    // 0 the middle button.
    void Press(int x, int y, int button = -1);
    void Move(int x, int y);
    void Release(int x, int y, int button = -1);
    void Wheel(int n);
    void BackKey();
    // Holds or lets go of a key in the scripted keyboard.
    void Key(int code, bool down);
    // Draws the application once through the recorder; the recorder's log is cleared first.
    void DrawFrame();

    RecordedGraphics rec;
    ::Graphics& graphics;
    ForwardGraphics link;
    HeadlessPlatform platform;  // a clock that never moves and a quit flag
    ::Graphics* previous = nullptr;
};

// A loaded sprite of the given size on a texture id of its own.
void MakeSprite(Sprite& s, int texture, int w, int h);

// A monospaced font on one hand-made glyph sprite (texture 40): printable ASCII and "é", "ü",
// "€" and "😀", each advancing 10 units, line height 12.
void MakeFont(Font& font);

// A dialog look on hand-made sprites (no fonts): the FunDialog sheet's layout values, sprite
// sizes close to the sheet's, and an empty Load.
class TestDialogBundle : public DialogWidgetBundle
{
public:
    TestDialogBundle();
    void Load() override { loads++; }
    int loads = 0;
};

}  // namespace uitest
