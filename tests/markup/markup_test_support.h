// Test helpers for the markup box: a headless application on the recording graphics core, fonts
// in which every printable byte has one advance, boxes formatted on the test's thread, and a
// compact view of the laid-out items.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_font.h"
#include "markup/zarn_mlbox.h"
#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"

namespace markuptest
{

// A font whose printable ASCII bytes (33..126) all advance by `advance`, with the given line
// height and space advance (glyphs without sprites: measured, drawn as nothing).
inline std::unique_ptr<Font> EvenFont(float advance, float lineHeight, float space)
{
    auto font = std::make_unique<Font>();
    font->mLineHeight = lineHeight;
    font->CreateCharacter(32)->mAdvance = space;
    for (int code = 33; code <= 126; code++) font->CreateCharacter(code)->mAdvance = advance;
    return font;
}

// One laid-out item: its kind, text (words) and rectangle.
struct Placed
{
    int kind;
    std::string text;
    float x, y, w, h;
};

inline std::vector<Placed> Items(MLBox& box)
{
    std::vector<Placed> out;
    for (int i = 0; i < box.mItems.GetCount(); i++)
    {
        MLObject* o = box.mItems[i].GetPointer();
        std::string text = o->mKind == kMLText ? static_cast<MLText*>(o)->mText.c() : "";
        out.push_back({o->mKind, text, o->x, o->y, o->w, o->h});
    }
    return out;
}

inline std::vector<std::string> Words(MLBox& box)
{
    std::vector<std::string> out;
    for (Placed const& p : Items(box))
        if (p.kind == kMLText) out.push_back(p.text);
    return out;
}

// A headless application with a box of 300 by 200 at (0, 0) whose default font "NORMAL" is
// 10 units a byte, line height 16, space 5, and a second font "BIG" (20, 32, 8).
class MarkupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<uitest::UIApp>();
        normal = EvenFont(10, 16, 5);
        big = EvenFont(20, 32, 8);
        box = NewBox();
    }
    void TearDown() override { app.reset(); }

    MLBox* NewBox(float w = 300, float h = 200)
    {
        MLBox* b = new MLBox;
        b->AddFont(normal.get(), "NORMAL");
        b->AddFont(big.get(), "BIG");
        app->AddCPU(b);
        b->Resize(0, 0, w, h);
        return b;
    }

    // Formats on the test's thread and lets the main thread attach the new children.
    void Show(char const* markup, MLBox* b = nullptr)
    {
        b = b ? b : box;
        b->Preload(String(markup));
        app->Step();
    }

    // Waits (by polling with a long safety limit, never a fixed delay) until the box shows.
    bool WaitReady(MLBox* b)
    {
        for (int i = 0; i < 60000 && !b->IsReady(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app->Step();
        return b->IsReady();
    }

    std::unique_ptr<uitest::UIApp> app;
    std::unique_ptr<Font> normal;
    std::unique_ptr<Font> big;
    MLBox* box = nullptr;
};

}  // namespace markuptest
