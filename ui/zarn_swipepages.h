// SwipePages and TextGroup: two layout helpers.
//
// SwipePages is a SwipeBox that scrolls by whole pages: a swipe (a finger moved more than
// about 1.7 units from where it went down) flips to the neighbouring page, at most one page per
// touch, and the offset eases there, closing 15 % of the distance every update and snapping
// within 1 unit. Dragging to the left shows the next page to the right. A page size of 0 means
// the box's size.
//
// TextGroup wraps and measures a column of text blocks and spacers; its owner places and draws
// the blocks.
//
// Main thread only.
#pragma once

#include "engine/zarn_color.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "ui/zarn_swipebox.h"

class Font;

class SwipePages : public SwipeBox
{
public:
    SwipePages() = default;

    void Core_Update() override;
    void Core_TouchStart(int x, int y) override;
    void Core_TouchMove(int x, int y) override;
    void Core_TouchEnd(int x, int y) override;

    // Eases to the page at the column and row.
    void ScrollTo(int column, int row);

    float mPageWidth = 0.0f;
    float mPageHeight = 0.0f;
    ZarnPoint mTarget;

private:
    ZarnPoint PageSize() const;
};

class TextGroup
{
public:
    // One block: a wrapped text in a font and colour, or a spacer (no font).
    struct TG
    {
        Font* mFont = nullptr;
        String mText;
        Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
        ZarnRect mBounds;
    };

    // Appends the text wrapped to the current width, with its bounds drawn at (0, 0).
    void Add(Font& font, String text, Color color);
    void AddSpace(float height);
    // Height = the blocks' heights added up; width = the widest block.
    void Rehup();

    float mWidth = 0.0f;
    float mHeight = 0.0f;
    bool mDirty = false;
    PointerList<SmartPointer<TG>> mItems;
};
