// MLBox: the engine's markup text box, and the items its markup is made into.
//
// A box is a SwipeBox whose content is a tag markup ("Hello <FONT LARGE>world<BR><IMG OK_BUTTON>").
// Load reads a file or a web page, LoadFromString takes a text; either way a detached worker
// thread formats the markup into a flat list of items (MLObject kinds: words, colour changes,
// pictures, custom areas, check boxes, text fields, and layout marks such as line breaks,
// cursor moves, confine regions, tabs and records), lays them out like a typewriter and installs
// them under the box's lock. Until then the box draws its DrawPending hook.
//
//     MLBox* box = new MLBox;
//     box->AddFont(&normal, "NORMAL");          // the first font is the default font
//     box->AddIMG(&okSprite, "OK_BUTTON");
//     box->Define("#username", name);
//     parent->AddCPU(box); box->Resize(0, 0, 400, 300);
//     box->LoadFromString("<SETUP borders=10>Hello #username <LINK CMD=go>go</LINK>");
//
// Safety. Markup, files and downloads are untrusted: every tag and number is read without
// trusting it (numbers are clamped, nesting is flat, word cutting always progresses), web
// answers and cache files are bounded, cache names never leave the cache folder, and web links
// open only through the platform's address opener. The worker never touches the CPU tree: the
// link buttons and controls it makes are attached, and the old ones retired, by the main
// thread's Update. A box destroyed while a worker reads is left alone by it (the registry
// gMLBoxList); one destroyed while a worker formats sets mAbort and waits the few milliseconds
// until the worker's next check.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "graphics/zarn_spritebundle.h"
#include "ui/zarn_simplecontrols.h"
#include "ui/zarn_swipebox.h"
#include "ui/zarn_textbox.h"

class Font;
class Sprite;
class MLBox;
class MLLink;

// Item kinds.
enum : uint8_t
{
    kMLPlain = 0,
    kMLText = 2,
    kMLLineBreak = 3,
    kMLColor = 4,
    kMLAlign = 5,
    kMLImage = 6,
    kMLCarriageReturn = 7,
    kMLLineFeed = 8,
    kMLMoveCursor = 9,
    kMLPushCursor = 10,
    kMLPopCursor = 11,
    kMLConfine = 12,
    kMLEndConfine = 13,
    kMLFillLine = 16,
    kMLSpace = 17,
    kMLRecord = 18,
    kMLTextBox = 19,
    kMLCheckBox = 20,
    kMLTab = 22,
};

// Bits of MLObject::mFlags.
enum : uint32_t
{
    kMLNoArea = 0x20,
    kMLPlaced = 0x40,
    kMLRelativeX = 0x80,
    kMLRelativeY = 0x100,
    kMLPercentX = 0x200,
    kMLPercentY = 0x400,
    kMLEnd = 0x800,
};

// One link: a command for the box's link hook, or a web address.
class MLLink
{
public:
    virtual ~MLLink();
    String mCommand;
    String mRecordName;
    bool mWeb = false;
    Button* mButton = nullptr;
    char* mID = nullptr;  // a String::c_copy (new[])
};

// An item: its area in content coordinates (w below 0: no area), kind, flags, link, owner, id.
class MLObject : public ZarnRect
{
public:
    MLObject() : ZarnRect(0, 0, -1, 0) {}
    explicit MLObject(uint8_t kind, uint32_t flags = 0)
        : ZarnRect(0, 0, -1, 0), mKind(kind), mFlags(flags)
    {
    }
    virtual ~MLObject();
    virtual void Draw() {}
    virtual bool IsInArea(ZarnRect area);

    uint8_t mKind = kMLPlain;
    uint32_t mFlags = 0;
    SmartPointer<MLLink> mLink;
    MLBox* mBox = nullptr;
    char* mID = nullptr;  // a String::c_copy (new[])
};

class MLText : public MLObject
{
public:
    MLText() : MLObject(kMLText) {}
    void Draw() override;
    String mText;
    Font* mFont = nullptr;
};

class MLColor : public MLObject
{
public:
    MLColor() : MLObject(kMLColor, kMLNoArea) {}
    void Draw() override;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
};

class MLAlign : public MLObject
{
public:
    MLAlign() : MLObject(kMLAlign, kMLNoArea) {}
    int16_t mAlign = -1;
};

class MLImage : public MLObject
{
public:
    MLImage() : MLObject(kMLImage) {}
    void Draw() override;
    bool IsInArea(ZarnRect area) override;
    Sprite* mSprite = nullptr;
    String mName;
    ZarnPoint mOffset;
    float mScale = 1.0f;
    float mExpand = 0.0f;
    bool mHidden = false;
};

// Cursor moves (kind 9), confine regions (12) and tabs (22).
class MLMoveCursor : public MLObject
{
public:
    explicit MLMoveCursor(uint8_t kind) : MLObject(kind, kMLNoArea) {}
    float mX = 0.0f;
    float mY = 0.0f;
};

class MLFillLine : public MLObject
{
public:
    MLFillLine() : MLObject(kMLFillLine) {}
    void Draw() override;
    float mThickness = 0.0f;
};

class MLSpace : public MLObject
{
public:
    MLSpace() : MLObject(kMLSpace) {}
    float mWidth = 0.0f;
};

class MLRecord : public MLObject
{
public:
    MLRecord() : MLObject(kMLRecord) {}
    bool mEnd = false;
    String mName;
};

class MLTextBox : public MLObject
{
public:
    MLTextBox() : MLObject(kMLTextBox) {}
    Font* mFont = nullptr;
    TextBox mTextBox;
    String mAcceptChars;
};

class MLCheckBox : public MLObject
{
public:
    MLCheckBox() : MLObject(kMLCheckBox) {}
    CheckBox mCheckBox;
    ZarnPoint mOffset;
};

// The invisible button over a linked item; it knows its link.
class MLLinkButton : public Button
{
public:
    MLLink* mLinkData = nullptr;
};

// Positions of named entries in a list, by their names with A-Z folded: a look-up costs the
// same however long the list grows. The list's owner adds to it and clears it with the list.
class MLNameIndex
{
public:
    void Add(String const& name, int position);
    void Clear();
    // Entries indexed; the index speaks for the list only while this is the list's count.
    int Count() const { return mCount; }
    // The positions whose names fold to the same text as name, in the order added; null when
    // there are none.
    std::vector<int> const* Candidates(String const& name) const;

private:
    std::unordered_map<std::string, std::vector<int> > mPositions;
    int mCount = 0;
};

// What Preload returns.
struct Preloader
{
    String mText;
};

class MLBox : public SwipeBox
{
public:
    struct RecordStruct
    {
        String mName;
        uint64_t mHash = 0;
        ZarnRect mRect{0, 0, -1, -1};
        PointerList<SmartPointer<MLObject> > mItems;
    };
    struct FlagStruct
    {
        String mName;
        String mValue;
    };
    struct DefineStruct
    {
        String mName;
        String mValue;
    };
    struct FontStruct
    {
        Font* mFont = nullptr;
        String mName;
    };
    struct IMGStruct
    {
        ~IMGStruct();
        Sprite* mSprite = nullptr;
        String mName;
        bool mOwnSprite = false;
    };
    struct WebImageStruct
    {
        ~WebImageStruct();
        Sprite* mSprite = nullptr;
    };
    struct WebBundleStruct
    {
        SpriteBundle mBundle;
        String mName;
    };
    struct Setup
    {
        float mPadTop = 0.0f;
        float mPadBottom = 0.0f;
        float mPadLeft = 0.0f;
        float mPadRight = 0.0f;
        String mCaption;
    };

    // Limits that keep hostile markup and downloads bounded.
    // Items one formatting makes (flags and links over records count too); layout walks back over
    // lines and tabs, so a page is bounded.
    static constexpr int kMaxItems = 10000;
    static constexpr int kMaxMarkupBytes = 4 << 20;    // markup read from a file or the web
    static constexpr int kMaxDownloadBytes = 8 << 20;  // one picture or archive download
    static constexpr float kMaxValue = 1.0e6f;         // magnitude of any number from markup
    // Bytes of one tag that are read (a longer tag is cut there): more than any tag needs (a
    // FLAG tag naming as many flags as the item budget allows fits), and little enough that
    // splitting it into parameters stays quick.
    static constexpr int kMaxTagBytes = 128 << 10;
    // Unknown tags one formatting names on the console; the rest are only counted.
    static constexpr int kMaxUnknownTagLines = 16;
    // Pictures made from files, and sprites cut from bundles, that one box keeps (they live as
    // long as the box); an IMG past the bound shows nothing.
    static constexpr int kMaxPictures = 1000;
    // Sprite bundles (two downloads each) that one box keeps; a BUNDLE past it makes nothing.
    static constexpr int kMaxBundles = 32;
    // Characters a text field holds: its starting text is cut there and typing stops there.
    static constexpr int kMaxFieldLength = 4096;

    MLBox();
    ~MLBox() override;

    void Update() override;
    void Draw() override;
    void Notify(void* sender) override;

    virtual void DrawPending() {}
    virtual void DrawBackground();
    virtual void DrawCustom(String name, MLImage* item) {}
    virtual bool ClickLink(String link);
    virtual bool ClickWebLink(String link) { return false; }
    virtual void Changed() {}
    virtual void Exe(Array<String>& params) {}

    void ClearContents();
    void Load(String name);
    void LoadFromString(String text);
    static void LoadStub(void* box);
    SmartPointer<Preloader> Preload(String text);

    ZarnRect GetRecord(String name);
    ZarnRect GetRecord(int hash);
    SmartPointer<MLObject> GetObjectByID(String id);
    FlagStruct* GetFlagStruct(String name);
    bool IsFlagSet(String name);
    String GetFlagValue(String name);
    void AddFont(Font* font, String name);
    void AddIMG(Sprite* sprite, String name);

    // The markup language (zarn_mlbox_format.cpp, zarn_mlbox_tags.cpp).
    void Format(String text);
    void Define(String name, String value);
    String GetDefine(String name);
    void FormatTag(String tag, PointerList<SmartPointer<MLObject> >& out);

    // Appends an item made by formatting unless the text is being skipped or the item budget is
    // spent (then the item is deleted); true when appended.
    bool AppendItem(PointerList<SmartPointer<MLObject> >& out, MLObject* item);
    // One picture word of an IMG tag whose first parameter is `first` (zarn_mlbox_images.cpp).
    void PictureLookup(String word, String first, MLImage* item);
    // The BUNDLE tag: downloads a page picture and its sprite archive into a named bundle.
    void LoadWebBundle(Array<String>& params);

    // Layout (zarn_mlbox_layout.cpp).
    void Layout();

    // Pictures and downloads (zarn_mlbox_images.cpp).
    String DownloadFile(String address);
    Sprite* GetWebImage(String address);
    Sprite* GetLocalImage(String source);
    // The cache file name of an address under the current version.
    String CacheName(String address);

    // True while content is installed and may be drawn.
    bool IsReady() const { return mReady.load(); }

    String mSource;
    String mText;
    CPU* mLinkListener = nullptr;
    std::atomic<bool> mChanged{false};
    Setup mSetup;
    PointerList<SmartPointer<MLObject> > mItems;
    Font* mDefaultFont = nullptr;
    Font* mCurrentFont = nullptr;
    PointerList<SmartPointer<FontStruct> > mFonts;
    PointerList<SmartPointer<IMGStruct> > mIMGList;
    int mLock = -1;
    // Workers formatting for this box (a count: overlapping loads of one box may each have one).
    std::atomic<int> mFormatting{0};
    std::atomic<bool> mReady{true};
    PointerList<SmartPointer<WebImageStruct> > mWebImageList;
    PointerList<SmartPointer<WebBundleStruct> > mWebBundleList;
    std::atomic<bool> mAbort{false};
    PointerList<SmartPointer<MLLink> > mLinks;
    SmartPointer<MLLink> mOpenLink;
    PointerList<CPU*> mLinkButtons;
    PointerList<CPU*> mControls;
    PointerList<CPU*> mPlacedControls;
    String mVersion;
    Color mTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    PointerList<SmartPointer<RecordStruct> > mRecords;
    MLNameIndex mRecordIndex;  // mRecords by name
    Stack<SmartPointer<RecordStruct> > mRecordStack;
    PointerList<SmartPointer<FlagStruct> > mFlags;
    MLNameIndex mFlagIndex;  // mFlags by name
    PointerList<SmartPointer<DefineStruct> > mDefines;
    // Picture items (MLImage) that take a record's rectangle once layout has made it.
    PointerList<SmartPointer<MLObject> > mRecordImages;
    PointerList<SmartPointer<MLLink> > mRecordLinks;
    Color mBackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mSkipping = false;
    // Unknown tags the running formatting has met.
    int mUnknownTags = 0;
    // Items the running formatting may still make (MLBox::kMaxItems at its start). A flag and
    // a link over a record cost one as well.
    int mItemBudget = 0;
    // Takes one item from the budget; false (and nothing taken) when it is spent.
    bool SpendItem();

protected:
    // Hands the buttons and controls that layout made to the CPU tree, and takes the retired
    // ones out of it; main thread only, under mLock.
    void SettleChildren();

private:
    // Serialises the workers of one box: two loads in a row format one after the other, and
    // the older one gives up (its load number is no longer the newest).
    std::mutex mFormatMutex;
    std::atomic<int> mLoadNumber{0};
    int mWorkerLoad = 0;
    // Buttons and controls made by layout that the main thread has not yet attached, and those
    // retired by ClearContents with the items and links that must outlive them.
    bool mAttachPending = false;
    // The content size that clearing or layout asked for; the main thread applies it (and calls
    // SwipeAreaResized when it differs), since the scroller reads the size as it updates.
    bool mResizePending = false;
    ZarnPoint mPendingContent;
    void SetContentSize(float width, float height);
    PointerList<CPU*> mRetiredButtons;
    PointerList<CPU*> mRetiredControls;
    PointerList<SmartPointer<MLObject> > mRetiredItems;
    PointerList<SmartPointer<MLLink> > mRetiredLinks;
    void StartWorker();
};

extern PointerList<void*> gMLBoxList;
extern int gMLBoxListLock;
extern SmartPointer<Preloader> gPreloader;
