// MLBox::Layout: the typewriter layout of the items, the link buttons over linked items, the
// placing of embedded controls, the record areas and the content size.
//
// A cursor moves left to right inside a confine region (the box less its side margins, or a
// narrower band of a CONFINE). Each item is placed at the cursor; a line ends at a line-break
// item or when the next item does not fit, and then every item of the line is lowered to the
// line's bottom and shifted for centre or right alignment. Layout inserts line-break items of
// its own to cut lines where the cursor jumps, and removes every layout-only item at the end.
#include <algorithm>

#include "graphics/zarn_font.h"
#include "markup/zarn_mlbox.h"
#include "markup/internal/zarn_mlbox_internal.h"

namespace
{

// Records open at once that collect items; deeper ones are made but keep no area, so that
// nested RECORD tags cannot make layout's work grow with the square of the markup.
constexpr int kMaxRecordDepth = 32;

bool LayoutOnly(uint8_t kind)
{
    switch (kind)
    {
    case kMLLineBreak:
    case kMLAlign:
    case kMLCarriageReturn:
    case kMLLineFeed:
    case kMLMoveCursor:
    case kMLPushCursor:
    case kMLPopCursor:
    case kMLConfine:
    case kMLEndConfine:
    case kMLRecord:
    case kMLTab: return true;
    default: return false;
    }
}

float LineHeight(Font* font)
{
    return font ? font->mLineHeight : 0.0f;
}

}  // namespace

void MLBox::Layout()
{
    using Item = SmartPointer<MLObject>;
    ZarnPoint cursor(mSetup.mPadLeft, mSetup.mPadTop);
    ZarnRect confine(mSetup.mPadLeft, mSetup.mPadTop, w - mSetup.mPadLeft - mSetup.mPadRight,
                     999999);
    Stack<ZarnPoint> cursorStack;
    Stack<ZarnRect> confineStack;
    int16_t align = -1;
    float lowest = 0;
    Item last(new MLObject(kMLPlain));
    ZarnRect content(0, 0, w, 0);
    int unstackedRecords = 0;

    auto lineBreak = [](bool placed) {
        MLObject* item = new MLObject(kMLLineBreak);
        if (placed) item->mFlags |= kMLPlaced;
        return Item(item);
    };
    mItems.Insert(lineBreak(true), 0);
    mItems.Add(lineBreak(true));

    if (mItems.GetCount() >= 2 && !mAbort)
    {
        for (int i = 1; i < mItems.GetCount(); i++)
        {
            MLObject* item = mItems[i].GetPointer();
            // Puts a line break just before the current item.
            auto insertBreak = [&]() {
                mItems.Insert(lineBreak(false), i);
                i++;
            };
            switch (item->mKind)
            {
            case kMLText:
            {
                MLText* text = static_cast<MLText*>(item);
                mCurrentFont = text->mFont ? text->mFont : mDefaultFont;
                if (last->mKind == kMLText && last->y == cursor.y)
                {
                    Font* font = static_cast<MLText*>(last.GetPointer())->mFont;
                    Font::Character* space = font ? font->GetCharacterPtr(32, false) : nullptr;
                    if (space) cursor.x += space->mAdvance;
                }
                break;
            }
            case kMLLineBreak:
                if (!(item->mFlags & kMLPlaced)) item->w = 0;
                item->h = LineHeight(mCurrentFont);
                break;
            case kMLAlign: align = static_cast<MLAlign*>(item)->mAlign; break;
            case kMLCarriageReturn: cursor.x = confine.x; break;
            case kMLLineFeed:
                cursor.y += LineHeight(mCurrentFont);
                insertBreak();
                break;
            case kMLMoveCursor:
            {
                MLMoveCursor* move = static_cast<MLMoveCursor*>(item);
                float vx = move->mX, vy = move->mY;
                if (move->mFlags & kMLEnd)
                {
                    float ex = 0, ey = 0;
                    for (int k = 0; k < mItems.GetCount(); k++)
                    {
                        MLObject* o = mItems[k].GetPointer();
                        if (o->y >= ey)
                        {
                            ex = std::max(ex, o->x + o->w);
                            if (o->y > ey) ey = o->y;
                        }
                    }
                    cursor = ZarnPoint(ex, ey);
                }
                else
                {
                    if (move->mFlags & kMLPercentX) vx = vx / 100 * confine.w;
                    if (move->mFlags & kMLPercentY) vy = vy / 100 * lowest;
                    cursor.x = (move->mFlags & kMLRelativeX) ? cursor.x + vx : confine.x + vx;
                    cursor.y = (move->mFlags & kMLRelativeY) ? cursor.y + vy : confine.y + vy;
                }
                if (vx != 0) insertBreak();
                break;
            }
            case kMLPushCursor: cursorStack.Push(cursor); break;
            case kMLPopCursor:
                if (!cursorStack.IsStackEmpty()) cursor = cursorStack.Pop();
                insertBreak();
                break;
            case kMLConfine:
            {
                MLMoveCursor* region = static_cast<MLMoveCursor*>(item);
                confineStack.Push(confine);
                float l = region->mX, r = region->mY;
                if (region->mFlags & kMLPercentX) l = l / 100 * confine.w;
                if (region->mFlags & kMLPercentY) r = r / 100 * confine.w;
                insertBreak();
                ZarnRect old = confine;
                confine = ZarnRect(old.x + l, 0, r - l, 999999);
                cursor.x = old.x + l;
                break;
            }
            case kMLEndConfine:
                confine = confineStack.Pop();
                insertBreak();
                cursor = ZarnPoint(confine.x, lowest);
                break;
            case kMLFillLine: insertBreak(); break;
            case kMLSpace:
            {
                MLSpace* space = static_cast<MLSpace*>(item);
                if (last->mKind != kMLTextBox) item->w += space->mWidth;
                cursor.x += space->mWidth;
                break;
            }
            case kMLRecord:
            {
                MLRecord* mark = static_cast<MLRecord*>(item);
                if (!mark->mEnd)
                {
                    SmartPointer<RecordStruct> record(new RecordStruct);
                    record->mName = mark->mName;
                    record->mHash = mark->mName.GetHash();
                    mRecordIndex.Add(record->mName, mRecords.GetCount());
                    mRecords.Add(record);
                    if (mRecordStack.GetTop() < kMaxRecordDepth)
                        mRecordStack.Push(record);
                    else
                        unstackedRecords++;
                }
                else if (unstackedRecords > 0)
                    unstackedRecords--;
                else if (!mRecordStack.IsStackEmpty())
                    mRecordStack.Pop().Release();
                break;
            }
            case kMLTextBox:
            {
                MLTextBox* field = static_cast<MLTextBox*>(item);
                mCurrentFont = field->mFont ? field->mFont : mDefaultFont;
                if (item->w == -1) item->w = confine.x + confine.w - cursor.x;
                TextBox& box = field->mTextBox;
                box.Resize(0, 0, item->w, item->h + 10);
                box.mBackgroundColor = Color(1, 1, 1, 0);
                box.mFont = mCurrentFont;
                box.mInsetX = box.mInsetY = 5;
                box.mTextOffset = ZarnPoint(0, -5);
                box.mCaretWidth = 5;
                box.mCaretOffset = ZarnPoint(0, 5);
                if (field->mAcceptChars.Len() > 0)
                {
                    box.mFilter |= TextBox::kFilterAllow;
                    box.mAllowed = field->mAcceptChars;
                    field->mAcceptChars = String();
                }
                // The starting text came before the font and the width: wrap it now.
                box.ChangedText();
                mControls.Add(&box);
                break;
            }
            case kMLCheckBox: mControls.Add(&static_cast<MLCheckBox*>(item)->mCheckBox); break;
            case kMLTab:
            {
                MLMoveCursor* tab = static_cast<MLMoveCursor*>(item);
                float t =
                    ((tab->mFlags & kMLPercentX) ? tab->mX / 100 * confine.w : tab->mX) + confine.x;
                for (int k = i - 1; k >= 0 && mItems[k]->mKind != kMLLineBreak; k--)
                    mItems[k]->x += t - cursor.x;
                cursor.x = t;
                break;
            }
            default: break;
            }

            // Fit test: the line ends before an item that does not fit, and at a line break.
            if (cursor.x + item->w > confine.x + confine.w || item->mKind == kMLLineBreak)
            {
                cursor.y += LineHeight(mCurrentFont);
                int lastIndex = i - 1;
                int start = lastIndex;
                while (start > 0 && mItems[start]->mKind != kMLLineBreak)
                {
                    cursor.y = std::max(cursor.y, mItems[start]->y + mItems[start]->h);
                    start--;
                }
                for (int k = start; k <= lastIndex; k++)
                {
                    MLObject* o = mItems[k].GetPointer();
                    if (o->mKind != kMLFillLine) o->y = cursor.y - o->h;
                }
                if (align != -1)
                {
                    float least = 99999, greatest = -99999;
                    for (int k = start; k <= lastIndex; k++)
                    {
                        MLObject* o = mItems[k].GetPointer();
                        if ((o->mFlags & kMLPlaced) && !(o->mFlags & kMLNoArea) && o->w >= 0)
                        {
                            least = std::min(least, o->x);
                            greatest = std::max(greatest, o->x + o->w);
                        }
                    }
                    float width = std::max(0.0f, greatest - least);
                    float shift = 0;
                    if (align == 0)
                        shift = confine.x + confine.w * 0.5f - width * 0.5f - least;
                    else if (align == 1)
                        shift = confine.x + confine.w - width - least;
                    for (int k = start; k <= lastIndex; k++) mItems[k]->x += shift;
                }
                cursor.x = confine.x;
                if (item->mKind != kMLLineBreak) insertBreak();
            }

            // Placement.
            item->x = cursor.x;
            item->y = cursor.y;
            for (int k = 0; k < mRecordStack.GetTop(); k++) mRecordStack[k]->mItems.Add(mItems[i]);
            item->mFlags |= kMLPlaced;
            // Items without an area (carriage returns, records, spaces' marks) do not stand
            // between two words: the space between them is kept.
            if (!(item->mFlags & kMLNoArea) && item->w >= 0) last = mItems[i];
            if (i == mItems.GetCount() - 1) break;
            lowest = std::max(lowest, item->y + item->h);
            cursor.x += std::max(0.0f, item->w);
            if (mAbort) break;
        }
    }
    while (!mRecordStack.IsStackEmpty()) mRecordStack.Pop().Release();
    mRecordStack.SetTop(0);

    // Post pass: link buttons, content area, removal of layout-only items, controls. The items
    // kept are gathered into a new list (taking items out one by one would shift the list each
    // time).
    PointerList<Item> kept;
    int i = 0;
    for (; i < mItems.GetCount() && !mAbort; i++)
    {
        MLObject* item = mItems[i].GetPointer();
        if (item->mLink)
        {
            MLLinkButton* button = new MLLinkButton;
            button->Resize(item->x - 3, item->y - 3, item->w + 6, item->h + 6);
            button->mNotifyTarget = this;
            button->mPassThroughH = button->mPassThroughV = true;
            button->mIgnoreRealEnd = false;
            button->mLinkData = item->mLink.GetPointer();
            item->mLink->mButton = button;
            mLinkButtons.Add(button);
            mAttachPending = true;
        }
        if (!(item->mFlags & kMLNoArea) && item->w >= 0) content = content.Union(*item);
        if (LayoutOnly(item->mKind)) continue;
        kept.Add(mItems[i]);
        if (item->mKind == kMLTextBox || item->mKind == kMLCheckBox)
        {
            ZarnPoint offset;
            CPU* control;
            if (item->mKind == kMLTextBox)
                control = &static_cast<MLTextBox*>(item)->mTextBox;
            else
            {
                offset = static_cast<MLCheckBox*>(item)->mOffset;
                control = &static_cast<MLCheckBox*>(item)->mCheckBox;
            }
            control->x += offset.x + item->x;
            control->y += offset.y + item->y;
            mPlacedControls.Add(control);
            mAttachPending = true;
        }
    }
    for (; i < mItems.GetCount(); i++) kept.Add(mItems[i]);
    mItems = kept;
    EmptyList(kept);

    // Records pass.
    for (int r = 0; r < mRecords.GetCount(); r++)
    {
        RecordStruct* record = mRecords[r].GetPointer();
        record->mRect = ZarnRect(-1, -1, -1, -1);
        for (int k = 0; k < record->mItems.GetCount(); k++)
        {
            MLObject* o = record->mItems[k].GetPointer();
            if (!(o->w >= 0) || o->mKind == kMLSpace) continue;
            if (record->mRect.w < 0) record->mRect = ZarnRect(o->x, o->y, 1, 1);
            record->mRect = record->mRect.Union(*o);
        }
        EmptyList(record->mItems);
    }

    // Size step; the scroller hears of it on the main thread.
    float contentHeight = content.h + (content.h > h ? mSetup.mPadBottom : 0);
    SetContentSize(content.w, contentHeight);
}
