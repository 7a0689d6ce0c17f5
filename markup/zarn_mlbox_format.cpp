// MLBox: reading a whole markup text (defines, comments, tags, words and word cutting) and
// installing the items it makes; the defines themselves.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/zarn_services.h"
#include "engine/zarn_console.h"
#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_font.h"
#include "markup/zarn_mlbox.h"
#include "markup/internal/zarn_mlbox_internal.h"

namespace
{

// Longest stretch of a word measured at once while cutting it; a piece never gets longer.
constexpr int kCutWindow = 4096;

// Length of the longest prefix of text (at least one byte, never splitting a UTF-8 character
// when a shorter piece exists) whose width in the font is not above the available width.
// Widths grow with the prefix, so the search halves the range.
int FittingPrefix(Font* font, String& text, float available)
{
    int lo = 1, hi = text.Len();
    while (lo < hi)
    {
        int mid = lo + (hi - lo + 1) / 2;
        if (font->Width(StringUTF8(text), mid) <= available)
            lo = mid;
        else
            hi = mid - 1;
    }
    char const* bytes = text.c();
    while (lo > 1 && lo < text.Len() && (static_cast<unsigned char>(bytes[lo]) & 0xC0) == 0x80)
        lo--;
    return lo;
}

// Reads markup piece by piece as String::StepXML does: a tag from '<' to its '>' (or the end),
// or the text up to the next tag, with comments ("<--" to "-->") left out wherever a '<' may
// stand. Runs of plain bytes are copied at once, and a tag's text is kept only up to
// MLBox::kMaxTagBytes (its end is still found), so that no piece costs more than a scan of it.
class MarkupReader
{
public:
    explicit MarkupReader(String const& text) : mText(text.c()), mLength(text.Len()) {}

    // The next piece; for a tag, `length` is the length of its whole text between the brackets.
    bool Next(std::string& piece, int& length)
    {
        piece.clear();
        length = 0;
        int pos = mPos;
        if (pos >= mLength || mText[pos] == 0) return false;
        bool const tag = mText[pos] == '<' && !(mText[pos + 1] == '-' && mText[pos + 2] == '-');
        if (tag)
        {
            size_t const most = static_cast<size_t>(MLBox::kMaxTagBytes) + 1;
            piece += '<';
            pos++;
            for (;;)
            {
                pos = SkipComments(pos);
                size_t span = std::strcspn(mText + pos, "<>");
                piece.append(mText + pos, std::min(span, most - std::min(most, piece.size())));
                length += static_cast<int>(span);
                pos += static_cast<int>(span);
                char const c = mText[pos];
                if (c == 0) break;
                if (c == '>')
                {
                    piece += '>';
                    pos++;
                    break;
                }
                int const after = SkipComments(pos);
                if (after != pos) continue;  // a comment inside the tag
                if (piece.size() < most) piece += '<';
                length++;
                pos++;
            }
        }
        else
        {
            for (;;)
            {
                pos = SkipComments(pos);
                size_t span = std::strcspn(mText + pos, "<");
                piece.append(mText + pos, span);
                pos += static_cast<int>(span);
                if (mText[pos] == 0) break;
                int const after = SkipComments(pos);
                if (after == pos) break;  // a tag begins
                pos = after;
            }
        }
        mPos = pos;
        return true;
    }

private:
    // Moves pos past every comment that starts there; one without its end runs to the end.
    int SkipComments(int pos) const
    {
        while (mText[pos] == '<' && mText[pos + 1] == '-' && mText[pos + 2] == '-')
        {
            // The end mark may begin at the first '-': "<-->" is a whole comment.
            char const* end = std::strstr(mText + pos + 1, "-->");
            if (!end) return pos + static_cast<int>(std::strlen(mText + pos));
            pos = static_cast<int>(end - mText) + 3;
        }
        return pos;
    }

    char const* mText;
    int mLength;
    int mPos = 0;
};

}  // namespace

bool MLBox::SpendItem()
{
    if (mItemBudget <= 0) return false;
    mItemBudget--;
    return true;
}

bool MLBox::AppendItem(PointerList<SmartPointer<MLObject> >& out, MLObject* item)
{
    if (mSkipping || !SpendItem())
    {
        delete item;
        return false;
    }
    out.Add(SmartPointer<MLObject>(item));
    return true;
}

void MLBox::Define(String name, String value)
{
    // An empty name would match everywhere and never end its replacement.
    if (name.Len() == 0) return;
    for (int i = 0; i < mDefines.GetCount(); i++)
    {
        if (mDefines[i]->mName.CompareI(name.c()) == 0)
        {
            mDefines[i]->mName = name;
            mDefines[i]->mValue = value;
            return;
        }
    }
    DefineStruct* define = new DefineStruct;
    define->mName = name;
    define->mValue = value;
    mDefines.Add(SmartPointer<DefineStruct>(define));
}

String MLBox::GetDefine(String name)
{
    for (int i = 0; i < mDefines.GetCount(); i++)
        if (mDefines[i]->mName.CompareI(name.c()) == 0) return String(mDefines[i]->mValue.c());
    return String("");
}

void MLBox::Format(String text)
{
    mSkipping = false;
    ThreadLock(mLock);
    mRetiredLinks.AddList(mLinks);
    mRetiredLinks.AddList(mRecordLinks);
    EmptyList(mLinks);
    EmptyList(mRecordLinks);
    EmptyList(mFlags);
    mFlagIndex.Clear();
    EmptyList(mRecords);
    mRecordIndex.Clear();
    ThreadUnlock(mLock);

    // Defines, in order; a value is not searched again for its own name. The markup grows by
    // at most the bound: a define that would pass it is left out.
    // The text is shared, not copied (a copy of a page at the markup bound costs as much as
    // reading it); a define that applies makes a new one.
    String markup = text;
    for (int i = 0; i < mDefines.GetCount(); i++)
    {
        DefineStruct* define = mDefines[i].GetPointer();
        if (define->mName.Len() == 0) continue;
        String replaced(markup.c());
        replaced.Replace(define->mName.c(), define->mValue.c(), 0);
        if (replaced.Len() <= kMaxMarkupBytes) markup = replaced;
    }

    mSetup.mPadTop = mSetup.mPadBottom = mSetup.mPadLeft = mSetup.mPadRight = 0;
    mSetup.mCaption = String();
    mCurrentFont = mDefaultFont;
    mItemBudget = kMaxItems;
    mUnknownTags = 0;

    PointerList<SmartPointer<MLObject> > items;
    if (!mDefaultFont)
    {
        gConsole.Out("MLBox ERROR: No default font set for MLBox...");
        mAbort = true;
    }
    else
    {
        MarkupReader reader(markup);
        std::string raw;
        int tagLength = 0;
        while (!mAbort && mItemBudget > 0 && reader.Next(raw, tagLength))
        {
            if (!raw.empty() && raw[0] == '<')
            {
                String piece(raw.c_str());
                if (tagLength > kMaxTagBytes)
                    gConsole.Out("MLBox: a tag of %d bytes is read up to %d", tagLength,
                                 kMaxTagBytes);
                FormatTag(piece.GetSubString(1, piece.Len() - 2), items);
                continue;
            }
            // Words: runs of bytes above 32, cut to the available width.
            // A text piece is read where it lies, its words copied one window at a time.
            char const* bytes = raw.c_str();
            int n = static_cast<int>(std::strlen(bytes));
            int at = 0;
            while (at < n && mItemBudget > 0 && !mAbort)
            {
                while (at < n && static_cast<unsigned char>(bytes[at]) <= 32) at++;
                int end = at;
                while (end<n&& static_cast<unsigned char>(bytes[end])> 32) end++;
                if (end == at) break;
                int pos = at;
                while (pos < end && mItemBudget > 0 && !mAbort)
                {
                    float available = w - mSetup.mPadLeft - mSetup.mPadRight;
                    // Measure a stretch that grows until it no longer fits (or is the whole
                    // word), so that cutting a long word costs about its own length.
                    int window = std::min(end - pos, 64);
                    String word(
                        raw.substr(static_cast<size_t>(pos), static_cast<size_t>(window)).c_str());
                    bool fits = mCurrentFont->Width(StringUTF8(word)) <= available;
                    while (fits && window < end - pos && window < kCutWindow)
                    {
                        window = std::min(std::min(end - pos, kCutWindow), window * 2);
                        word =
                            String(raw.substr(static_cast<size_t>(pos), static_cast<size_t>(window))
                                       .c_str());
                        fits = mCurrentFont->Width(StringUTF8(word)) <= available;
                    }
                    int take = fits ? word.Len() : FittingPrefix(mCurrentFont, word, available);
                    MLText* item = new MLText;
                    item->mText = take == word.Len() ? word : word.GetSubString(0, take);
                    item->mFont = mCurrentFont;
                    item->w = mCurrentFont->Width(StringUTF8(item->mText));
                    item->h = mCurrentFont->mLineHeight;
                    item->mLink = mOpenLink;
                    AppendItem(items, item);
                    pos += take;
                }
                at = end;
            }
        }
    }
    if (mUnknownTags > kMaxUnknownTagLines)
        gConsole.Out("MLBox: %d unknown tags in all", mUnknownTags);
    for (int i = 0; i < items.GetCount(); i++) items[i]->mBox = this;

    ThreadLock(mLock);
    if (!mAbort)
    {
        ClearContents();
        if (!mAbort) mItems.AddList(items);
        if (!mAbort) Layout();
    }
    for (int i = 0; i < mRecordImages.GetCount(); i++)
    {
        MLImage* image = static_cast<MLImage*>(mRecordImages[i].GetPointer());
        ZarnRect r = GetRecord(image->mName);
        image->x = r.x;
        image->y = r.y;
        image->w = r.w;
        image->h = r.h;
    }
    EmptyList(mRecordImages);
    for (int i = 0; i < mRecordLinks.GetCount(); i++)
    {
        MLLink* link = mRecordLinks[i].GetPointer();
        MLLinkButton* button = new MLLinkButton;
        ZarnRect r = GetRecord(link->mRecordName);
        button->Resize(r.x, r.y, r.w, r.h);
        button->mNotifyTarget = this;
        button->mPassThroughH = button->mPassThroughV = true;
        button->mIgnoreRealEnd = false;
        button->mLinkData = link;
        link->mButton = button;
        mLinkButtons.Add(button);
        mLinks.Add(mRecordLinks[i]);
        mAttachPending = true;
    }
    EmptyList(mRecordLinks);
    SmartPointer<MLObject> secret = GetObjectByID(String("secretcode"));
    if (secret && secret->mKind == kMLTextBox)
        static_cast<MLTextBox*>(secret.GetPointer())->mTextBox.mUpperCase = true;
    secret.Release();
    // The list's references are dropped under the lock: the main thread copies item references.
    EmptyList(items);
    ThreadUnlock(mLock);
    mReady = true;
    mChanged = true;
}
