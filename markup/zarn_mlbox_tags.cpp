// MLBox::FormatTag: the tags of the markup, one table row each.
//
// A tag's text is split by String::ParseXMLTag into its name and parameters (two blanks in a
// row end the list; a trailing "/" is dropped). Parameters are positional or name=value, read
// in one of three ways: plain (value kept as written), control and link (a value in double
// quotes loses them). Numbers are evaluated expressions, clamped to +-MLBox::kMaxValue so that
// hostile values cannot make layout loop or overflow.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_math.h"
#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "markup/zarn_mlbox.h"

namespace
{

using Items = PointerList<SmartPointer<MLObject> >;

// A finite value held to -kMaxValue .. kMaxValue; anything else is 0.
float Clamped(float v)
{
    // std::clamp only compares, so a NaN would pass through it unchanged; the finite test has to
    // come first.
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -MLBox::kMaxValue, MLBox::kMaxValue);
}

float Number(String text)
{
    return Clamped(Math::Eval(text));
}

// A text field's starting text, cut after MLBox::kMaxFieldLength characters.
String FieldText(String text)
{
    // The limit counts characters and not bytes. PosUTF8 turns it into the byte position for the
    // cut, so that a character of several bytes is not split.
    StringUTF8 utf8(text);
    if (utf8.LenUTF8() <= MLBox::kMaxFieldLength) return text;
    return text.GetSubString(0, utf8.PosUTF8(MLBox::kMaxFieldLength));
}

// Text between the first double quote and the next; empty when there is no second one.
String Unquoted(String text)
{
    if (text.Len() == 0 || text.c()[0] != '"') return text;
    // With the text "ab" in its quotes, the second quote is at index 3, so two characters are
    // taken from index 1. What follows the second quote is dropped.
    int close = text.Find('"', 1);
    return close < 0 ? String("") : text.GetSubString(1, close - 1);
}

// A parameter split at its first '='; quoted halves lose their quotes unless read plain.
struct Param
{
    String name;
    String value;
};

Param Plain(String p)
{
    // Quotes stay in both halves here, which matters to callers that store the value as it is.
    return {p.GetSegmentBefore('='), p.GetSegmentAfter('=')};
}

Param Quoted(String p)
{
    // The split comes before the quotes are taken off. A parameter quoted as a whole with an '='
    // inside is cut through its quotes, and its name half, having no second quote, becomes empty.
    Param r = Plain(p);
    return {Unquoted(r.name), Unquoted(r.value)};
}

bool Is(String const& name, char const* text)
{
    return name.CompareI(text) == 0;
}

Color ReadColor(String text, Color fallback)
{
    // A missing parameter gives the fallback, so COLOR without one goes back to the box's text
    // color. A leading '#' chooses the web notation, anything else is read by FromText.
    if (text.Len() == 0) return fallback;
    Color c;
    if (text.c()[0] == '#')
        c.FromWeb(text.c());
    else
        c.FromText(text.c());
    return c;
}

char* CopyID(String value)
{
    return value.c_copy();
}

// The slot must hold null or an earlier CopyID result, since it is freed with delete[]. When a tag
// repeats its ID the old copy is released and the last one stays.
void SetID(char*& slot, String value)
{
    delete[] slot;
    slot = CopyID(value);
}

// Reads percent, relative and value flags of a cursor-move or confine text.
float FlaggedValue(String text, uint32_t& flags, uint32_t percentBit)
{
    // The sign is looked for before it is removed, because the evaluator gets the bare number:
    // "50%" sets percentBit and returns 50. Bits are added to flags and not cleared, so one item
    // can gather several.
    if (text.Find('%', 0) >= 0) flags |= percentBit;
    text.Remove("%");
    return Number(text);
}

// What a handler gets to work with. The references point at FormatTag's locals and arguments, so a
// handler must not keep the context after it returns.
struct TagContext
{
    MLBox& box;
    Items& out;
    Array<String>& params;
    String& name;
    int Count() const { return params.Size(); }
    // A parameter that was not given reads as an empty string, so handlers can ask for any
    // position from 0 up without checking the count.
    String Positional(int i) { return i < params.Size() ? params[i] : String(""); }
};

using TagHandler = void (*)(TagContext&);

void TextItem(TagContext& c, String text)
{
    Font* font = c.box.mCurrentFont;
    // Without a current font the text cannot be measured, so no item is made. Layout's fit test
    // relies on the width and height set here.
    if (!font) return;
    MLText* item = new MLText;
    item->mText = text;
    item->mFont = font;
    item->w = font->Width(StringUTF8(text));
    item->h = font->mLineHeight;
    // Sharing the open link is what makes the text clickable: Layout lays a button over an item
    // that has a link.
    item->mLink = c.box.mOpenLink;
    c.box.AppendItem(c.out, item);
}

void PlainItem(TagContext& c, uint8_t kind)
{
    c.box.AppendItem(c.out, new MLObject(kind));
}

// Takes -1 for left, 0 for centre and 1 for right. Layout applies the value when a line ends, so
// the last alignment tag met before that point decides for the whole line.
void Align(TagContext& c, int16_t align)
{
    MLAlign* item = new MLAlign;
    item->mAlign = align;
    c.box.AppendItem(c.out, item);
}

void OpenLink(TagContext& c)
{
    SmartPointer<MLLink> link(new MLLink);
    for (int i = 0; i < c.Count(); i++)
    {
        Param p = Quoted(c.params[i]);
        if (Is(p.name, "ID"))
            SetID(link->mID, p.value);
        else if (Is(p.name, "CMD"))
            link->mCommand = p.value;
    }
    // The box's list and mOpenLink share one link. A second LINK before /LINK simply replaces the
    // open one, as links do not nest; items made earlier keep theirs.
    c.box.mLinks.Add(link);
    c.box.mOpenLink = link;
}

void LinkFromRecord(TagContext& c)
{
    // Each becomes a button once laid out: it costs an item.
    if (!c.box.SpendItem()) return;
    SmartPointer<MLLink> link(new MLLink);
    // The second parameter is first taken whole as the command, then read again by the loop, so
    // "CMD=go" in that place ends up as "go".
    link->mCommand = c.Positional(1);
    link->mRecordName = c.Positional(0);
    for (int i = 1; i < c.Count(); i++)
    {
        Param p = Quoted(c.params[i]);
        if (Is(p.name, "ID"))
            SetID(link->mID, p.value);
        else if (Is(p.name, "CMD"))
            link->mCommand = p.value;
    }
    c.box.mRecordLinks.Add(link);
}

void Click(TagContext& c)
{
    String text(c.name.c());
    if (Is(c.name, "click") && gAppPtr && gAppPtr->IsTouchDevice())
    {
        char touch[6] = "touch";
        // Copies the case letter by letter, as "click" and "touch" both have five. Capitals come
        // before '[' in ASCII and lie 32 below the small letters: in "Click", 'C' is below '[', so
        // 't' becomes 'T' and the result is "Touch".
        for (int i = 0; i < 5; i++)
            if (static_cast<unsigned char>(c.name.c()[i]) < '[')
                touch[i] = static_cast<char>(touch[i] - 32);
        text = String(touch);
    }
    TextItem(c, text);
}

void WebLink(TagContext& c)
{
    SmartPointer<MLLink> link(new MLLink);
    link->mCommand = c.Positional(0);
    link->mWeb = true;
    c.box.mLinks.Add(link);
    // Web links use the same slot as LINK, so either closing tag ends whichever link is open.
    c.box.mOpenLink = link;
}

void SetUp(TagContext& c)
{
    MLBox::Setup& s = c.box.mSetup;
    for (int i = 0; i < c.Count(); i++)
    {
        Param p = Plain(c.params[i]);
        // The caption is text and must be taken before the value is evaluated as a number.
        if (Is(p.name, "caption"))
        {
            s.mCaption = p.value;
            continue;
        }
        // Parameters apply in the order written, so a later one overrides: "borders=10 padtop=4"
        // leaves 4 at the top and 10 on the other sides.
        float v = Number(p.value);
        if (Is(p.name, "padtop"))
            s.mPadTop = v;
        else if (Is(p.name, "padbottom"))
            s.mPadBottom = v;
        else if (Is(p.name, "padleft"))
            s.mPadLeft = v;
        else if (Is(p.name, "padright"))
            s.mPadRight = v;
        else if (Is(p.name, "borders"))
            s.mPadTop = s.mPadBottom = s.mPadLeft = s.mPadRight = v;
        else if (Is(p.name, "vborders"))
            s.mPadTop = s.mPadBottom = v;
        else if (Is(p.name, "hborders"))
            s.mPadLeft = s.mPadRight = v;
    }
}

void Custom(TagContext& c)
{
    MLImage* item = new MLImage;
    item->mLink = c.box.mOpenLink;
    float w = 0, h = 0;
    c.Positional(0).ToPointEval(w, h);
    item->w = Clamped(w);
    item->h = Clamped(h);
    item->mName = c.Positional(1);
    item->mName.Remove("\"");
    // An item without a name is left without an ID of its own.
    if (item->mName.Len() > 0) item->mID = CopyID(item->mName);
    c.box.AppendItem(c.out, item);
}

void CustomFromRecord(TagContext& c)
{
    MLImage* item = new MLImage;
    item->mLink = c.box.mOpenLink;
    ZarnRect r = c.box.GetRecord(c.Positional(0));
    // An x this low is taken to mean that the record has no area yet. The image then starts with
    // size zero and is noted in mRecordImages below.
    bool waits = r.x <= -9999;
    if (waits) r = ZarnRect(0, 0, 0, 0);
    item->w = r.w;
    item->h = r.h;
    item->mName = c.Positional(0);
    for (int i = 0; i < c.Count(); i++)
    {
        Param p = Plain(c.params[i]);
        if (Is(p.name, "expand"))
            item->mExpand = Clamped(static_cast<float>(std::atof(p.value.c())));
    }
    // The append is tested first because the last entry of the list is this image only if it
    // succeeded.
    if (c.box.AppendItem(c.out, item) && waits)
        c.box.mRecordImages.Add(c.out[c.out.GetCount() - 1]);
}

void Null(TagContext& c)
{
    MLImage* item = new MLImage;
    item->mLink = c.box.mOpenLink;
    item->mHidden = true;
    // Nearly no size, but still not negative, so Layout counts it as having an area. Inside a link
    // its button is about 6 by 6, since Layout adds 3 on each side.
    item->w = item->h = 0.0001f;
    c.box.AppendItem(c.out, item);
}

void Img(TagContext& c)
{
    MLImage* item = new MLImage;
    item->mLink = c.box.mOpenLink;
    String first = c.Positional(0);
    for (int i = 0; i < c.Count(); i++)
    {
        Param p = Quoted(c.params[i]);
        if (p.value.Len() > 0)
        {
            // A parameter with a value is an option and never a picture name; unknown options are
            // passed over by the continue below.
            if (Is(p.name, "offset") || Is(p.name, "off"))
            {
                p.value.ToPointEval(item->mOffset.x, item->mOffset.y);
                item->mOffset.x = Clamped(item->mOffset.x);
                item->mOffset.y = Clamped(item->mOffset.y);
            }
            else if (Is(p.name, "scale"))
            {
                item->mScale = Clamped(static_cast<float>(std::atof(p.value.c())));
                // When the picture was named before the scale, its size has to be worked out
                // again: a sprite 64 wide with scale=0.5 gives 32. Without a sprite yet, just the
                // scale is kept.
                if (item->mSprite)
                {
                    item->w = item->mSprite->mWidth * item->mScale;
                    item->h = item->mSprite->mHeight * item->mScale;
                }
            }
            continue;
        }
        c.box.PictureLookup(Unquoted(c.params[i]), first, item);
    }
    // An item for which no picture was found never reaches the list, so it has to be deleted here.
    if (item->mSprite)
        c.box.AppendItem(c.out, item);
    else
        delete item;
}

void CheckBoxTag(TagContext& c)
{
    Sprite* normal = nullptr;
    Sprite* ticked = nullptr;
    String a = c.Positional(0), b = c.Positional(1);
    for (int i = 0; i < c.box.mIMGList.GetCount(); i++)
    {
        MLBox::IMGStruct* entry = c.box.mIMGList[i].GetPointer();
        // The search runs through the whole list, so of several entries with the same name the
        // last one counts.
        if (entry->mName.CompareI(a.c()) == 0) normal = entry->mSprite;
        if (entry->mName.CompareI(b.c()) == 0) ticked = entry->mSprite;
    }
    // Both pictures are needed. Leaving before the item is created means there is nothing to
    // release.
    if (!normal || !ticked) return;
    MLCheckBox* item = new MLCheckBox;
    item->mCheckBox.SetSprites(*normal, *ticked);
    item->w = static_cast<float>(ticked->mWidth);
    item->h = static_cast<float>(ticked->mHeight);
    // The first two parameters were the picture names, so options start at the third.
    for (int i = 2; i < c.Count(); i++)
    {
        Param p = Quoted(c.params[i]);
        if (Is(p.name, "ID"))
            SetID(item->mID, p.value);
        else if (Is(p.name, "offset"))
        {
            p.value.ToPoint(item->mOffset.x, item->mOffset.y);
            item->mOffset.x = Clamped(item->mOffset.x);
            item->mOffset.y = Clamped(item->mOffset.y);
        }
    }
    c.box.AppendItem(c.out, item);
}

void TextBoxTag(TagContext& c)
{
    // The field's height is read from the current font further down, so there must be one.
    if (!c.box.mCurrentFont) return;
    MLTextBox* item = new MLTextBox;
    // -1 stands for "no width given"; Layout replaces it with what is left of the line from the
    // cursor to the region's right edge.
    item->w = -1;
    TextBox& field = item->mTextBox;
    field.mMaxLength = MLBox::kMaxFieldLength;
    for (int i = 0; i < c.Count(); i++)
    {
        Param p = Quoted(c.params[i]);
        if (Is(p.name, "ID"))
        {
            SetID(item->mID, p.value);
            // The title is made from the ID: "user_name" becomes "USER NAME".
            field.mTitle = p.value.ToUpper();
            field.mTitle.Replace('_', ' ', 0);
        }
        else if (Is(p.name, "DEFAULT"))
            field.SetText(FieldText(p.value));
        else if (Is(p.name, "WIDTH"))
            item->w = Number(p.value) + 10;
        else if (Is(p.name, "ALLOW"))
            item->mAcceptChars = p.value;
        else if (Is(p.name, "MULTILINE"))
        {
            if (p.value.ToBool())
            {
                field.mMultiLine = field.mAllowNewlines = true;
                field.mClearButtonOn = false;
            }
        }
        else if (Is(p.name, "PASSWORD"))
            field.mPassword = p.value.ToBool();
        else if (Is(p.name, "DIALOG"))
            field.mDialog = p.value.ToBool();
    }
    item->mFont = c.box.mCurrentFont;
    item->h = item->mFont->mLineHeight;
    c.box.AppendItem(c.out, item);
}

void FillLine(TagContext& c)
{
    MLFillLine* item = new MLFillLine;
    // Layout leaves this item's y alone when it lowers the rest of a line to the line's bottom.
    item->mThickness = Number(c.Positional(0));
    c.box.AppendItem(c.out, item);
}

void Flag(TagContext& c)
{
    // Each name costs an item, so that a page cannot make flags without bound.
    for (int i = 0; i < c.Count() && !c.box.mAbort && c.box.SpendItem(); i++)
    {
        // The loop asks for the count and the abort flag before SpendItem, so nothing is spent
        // once the names run out. The value keeps its quotes.
        Param p = Plain(c.params[i]);
        c.box.GetFlagStruct(p.name)->mValue = p.value;
    }
}

void Confine(TagContext& c)
{
    // Both numbers are horizontal, although the right edge travels in mY and kMLPercentY. Layout
    // measures them from the current region: 25% and 75% of one 400 wide at x 10 give a band from
    // x 110, 200 wide.
    MLMoveCursor* item = new MLMoveCursor(kMLConfine);
    String left = c.Positional(0);
    String right = c.Positional(1);
    // Without a right edge the band reaches to the region's own right edge.
    if (right.Len() == 0) right = String("100%");
    item->mX = FlaggedValue(left, item->mFlags, kMLPercentX);
    item->mY = FlaggedValue(right, item->mFlags, kMLPercentY);
    c.box.AppendItem(c.out, item);
}

void Space(TagContext& c)
{
    MLSpace* item = new MLSpace;
    item->mWidth = Number(c.Positional(0));
    c.box.AppendItem(c.out, item);
}

void Tab(TagContext& c)
{
    // The stop is measured from the region's left edge. Layout moves the line's earlier items so
    // that they end at the stop: with the cursor at 150 and the stop at 200 they shift by 50.
    MLMoveCursor* item = new MLMoveCursor(kMLTab);
    item->mX = FlaggedValue(c.Positional(0), item->mFlags, kMLPercentX);
    c.box.AppendItem(c.out, item);
}

void MoveCursor(TagContext& c)
{
    MLMoveCursor* item = new MLMoveCursor(kMLMoveCursor);
    String target = c.Positional(0);
    if (Is(target, "end"))
        item->mFlags |= kMLEnd;
    else if (Is(target, "bottom"))
    {
        // Layout takes this percentage of the lowest point reached so far, so 100 puts the cursor
        // below what has been placed.
        item->mY = 100;
        item->mFlags |= kMLPercentY;
    }
    else
    {
        String xs = target.GetToken(',');
        String ys = target.GetNextToken(',');
        // A leading sign makes a coordinate relative to the cursor, so "-5" means five to the left
        // and not a position of -5. This must be read before the '+' is stripped.
        if (xs.Len() > 0 && (xs.c()[0] == '-' || xs.c()[0] == '+')) item->mFlags |= kMLRelativeX;
        if (ys.Len() > 0 && (ys.c()[0] == '-' || ys.c()[0] == '+')) item->mFlags |= kMLRelativeY;
        if (xs.Len() > 0 && xs.c()[0] == '+') xs = xs.GetSubString(1, xs.Len() - 1);
        item->mX = FlaggedValue(xs, item->mFlags, kMLPercentX);
        item->mY = FlaggedValue(ys, item->mFlags, kMLPercentY);
    }
    c.box.AppendItem(c.out, item);
}

void Record(TagContext& c, bool end)
{
    MLRecord* item = new MLRecord;
    // An end mark carries no name: Layout keeps open records on a stack, and the mark closes the
    // innermost one.
    item->mEnd = end;
    if (!end) item->mName = c.Positional(0);
    c.box.AppendItem(c.out, item);
}

void FontTag(TagContext& c)
{
    String name = c.Positional(0);
    for (int i = 0; i < c.box.mFonts.GetCount(); i++)
    {
        if (c.box.mFonts[i]->mName.CompareI(name.c()) == 0)
        {
            // The first match wins, and an unknown name leaves the font as it was. Items made
            // earlier hold their own font pointer and do not change.
            c.box.mCurrentFont = c.box.mFonts[i]->mFont;
            return;
        }
    }
}

void Os(TagContext& c)
{
    String system = gAppPtr ? gAppPtr->GetOSName() : String("linux");
    // Skipping is a single flag without depth: FormatTag ignores further tags, nested "os" tags
    // included, until the first "/os".
    if (c.Positional(0).CompareI(system.c()) != 0) c.box.mSkipping = true;
}

struct TagRow
{
    // Handlers are plain function pointers, so a lambda in the table cannot capture anything and
    // must reach the box through its context.
    char const* name;
    TagHandler handler;
};

// The tags, in the order their names are compared.
TagRow const kTags[] = {
    {"BR", [](TagContext& c) { PlainItem(c, kMLLineBreak); }},
    {"CR", [](TagContext& c) { PlainItem(c, kMLCarriageReturn); }},
    {"LF", [](TagContext& c) { PlainItem(c, kMLLineFeed); }},
    {"EXE", [](TagContext& c) { c.box.Exe(c.params); }},
    {"LINK", OpenLink},
    {"/LINK", [](TagContext& c) { c.box.mOpenLink.Release(); }},
    {"LINKFROMRECORD", LinkFromRecord},
    {"click", Click},
    {"double-click", Click},
    {"WEBLINK", WebLink},
    {"/WEBLINK", [](TagContext& c) { c.box.mOpenLink.Release(); }},
    {"VERSION", [](TagContext& c) { c.box.mVersion = c.Positional(0); }},
    {"COLOR",
     [](TagContext& c) {
         // A text color becomes an item in the list and so has a place among the texts, whereas
         // BKGCOLOR below changes the box at once.
         MLColor* item = new MLColor;
         item->mColor = ReadColor(c.Positional(0), c.box.mTextColor);
         c.box.AppendItem(c.out, item);
     }},
    {"BKGCOLOR",
     [](TagContext& c) { c.box.mBackgroundColor = ReadColor(c.Positional(0), c.box.mTextColor); }},
    {"LEFT", [](TagContext& c) { Align(c, -1); }},
    {"CENTER", [](TagContext& c) { Align(c, 0); }},
    {"RIGHT", [](TagContext& c) { Align(c, 1); }},
    {"FONT", FontTag},
    {"RECORD", [](TagContext& c) { Record(c, false); }},
    {"/RECORD", [](TagContext& c) { Record(c, true); }},
    {"SETUP", SetUp},
    {"CUSTOM", Custom},
    {"CUSTOMFROMRECORD", CustomFromRecord},
    {"NULL", Null},
    {"IMG", Img},
    {"bundle", [](TagContext& c) { c.box.LoadWebBundle(c.params); }},
    {"CHECKBOX", CheckBoxTag},
    {"TEXTBOX", TextBoxTag},
    {"FILLLINE", FillLine},
    {"FLAG", Flag},
    {"CONFINE", Confine},
    {"/CONFINE", [](TagContext& c) { PlainItem(c, kMLEndConfine); }},
    {"PUSHCURSOR", [](TagContext& c) { PlainItem(c, kMLPushCursor); }},
    {"POPCURSOR", [](TagContext& c) { PlainItem(c, kMLPopCursor); }},
    {"SPACE", Space},
    {"SP", Space},
    {"TAB", Tab},
    {"MOVECURSOR", MoveCursor},
    {"os", Os},
    {"/os", [](TagContext& c) { c.box.mSkipping = false; }},
};

}  // namespace

void MLBox::FormatTag(String tag, PointerList<SmartPointer<MLObject> >& out)
{
    String name;
    Array<String> params;
    tag.ParseXMLTag(name, &params);
    // Tested ahead of mSkipping, since otherwise the tag that ends the skipping would be skipped
    // too.
    if (Is(name, "/os"))
        mSkipping = false;
    else if (mSkipping)
        return;
    TagContext context{*this, out, params, name};
    for (TagRow const& row : kTags)
    {
        // Names match in any letter case and the search stops at the first row that fits, so a
        // second row with the same name would never run.
        if (name.CompareI(row.name) == 0)
        {
            row.handler(context);
            return;
        }
    }
    // A page of unknown tags would otherwise spend its time on the console.
    if (++mUnknownTags <= kMaxUnknownTagLines)
        gConsole.Out("??? Tag: %s -> %s", name.c(), context.Positional(0).c());
}
