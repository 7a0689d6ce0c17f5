// MLBox: construction and destruction, the load entry points and their worker, the registry of
// live boxes, clearing, look-ups, drawing, touch and the main thread's settling of children.
#include "engine/zarn_string_std.h"
#include "markup/zarn_mlbox.h"

#include <cstdlib>
#include <cstring>

#include "app/zarn_app.h"
#include "app/zarn_services.h"
#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"
#include "markup/internal/zarn_mlbox_internal.h"
#include "platform/os_engine_files.h"

PointerList<void*> gMLBoxList;
int gMLBoxListLock = -1;
SmartPointer<Preloader> gPreloader;

namespace
{

// Guards the registry's lock creation: boxes are made on the main thread, but tests and tools
// may make them elsewhere.
std::mutex gRegistryCreation;

bool IsWebAddress(String const& name)
{
    static char const* const kPrefixes[] = {"http:\\\\", "http://", "www."};
    for (char const* prefix : kPrefixes)
    {
        int n = static_cast<int>(std::strlen(prefix));
        int d = name.IsCaseSensitive() ? name.CompareS(prefix, n) : name.CompareI(prefix, n);
        if (d == 0) return true;
    }
    return false;
}

// The entry of the list whose name equals name (String's ==), or -1; through the index while
// it covers the list.
template <class List>
int FindNamed(List& list, MLNameIndex const& index, String const& name)
{
    if (index.Count() == list.GetCount())
    {
        std::vector<int> const* candidates = index.Candidates(name);
        if (!candidates) return -1;
        for (int i : *candidates)
            if (list[i]->mName == name) return i;
        return -1;
    }
    for (int i = 0; i < list.GetCount(); i++)
        if (list[i]->mName == name) return i;
    return -1;
}

std::string FoldedName(String const& name)
{
    return FoldedAZ(std::string(name.c(), static_cast<size_t>(name.Len())));
}

}  // namespace

void MLNameIndex::Add(String const& name, int position)
{
    mPositions[FoldedName(name)].push_back(position);
    mCount++;
}

void MLNameIndex::Clear()
{
    mPositions.clear();
    mCount = 0;
}

std::vector<int> const* MLNameIndex::Candidates(String const& name) const
{
    auto found = mPositions.find(FoldedName(name));
    return found == mPositions.end() ? nullptr : &found->second;
}

bool MLIsWebAddress(String const& name)
{
    return IsWebAddress(name);
}

MLLink::~MLLink()
{
    delete[] mID;
}

MLObject::~MLObject()
{
    delete[] mID;
}

MLBox::IMGStruct::~IMGStruct()
{
    if (mOwnSprite) delete mSprite;
}

MLBox::WebImageStruct::~WebImageStruct()
{
    if (mSprite && gGraphicsPtr) gGraphicsPtr->UnloadTexture(mSprite->mTexture);
    delete mSprite;
}

MLBox::MLBox()
{
    {
        std::lock_guard<std::mutex> guard(gRegistryCreation);
        if (gMLBoxListLock == -1) gMLBoxListLock = CreateThreadLock();
    }
    mLock = CreateThreadLock();
    ThreadLock(gMLBoxListLock);
    gMLBoxList.Add(this);
    ThreadUnlock(gMLBoxListLock);
}

MLBox::~MLBox()
{
    ThreadLock(gMLBoxListLock);
    gMLBoxList.Remove(static_cast<void*>(this));
    ThreadUnlock(gMLBoxListLock);
    mAbort = true;
    while (mFormatting.load() > 0) Sleep(5);
    // Nothing runs for this box any more: take the controls out of the child list before the
    // items that own them are released.
    ThreadLock(mLock);
    ClearContents();
    SettleChildren();
    for (int i = 0; i < mPlacedControls.GetCount(); i++) RemoveCPU(mPlacedControls[i]);
    ThreadUnlock(mLock);
    KillThreadLock(mLock);
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

// Both entry points leave the margins to Format, which resets them when it starts: a worker
// still formatting an older load may be reading them.
void MLBox::Load(String name)
{
    ThreadLock(mLock);
    ClearContents();
    ThreadUnlock(mLock);
    mReady = false;
    // The worker copies these under the registry lock.
    ThreadLock(gMLBoxListLock);
    mSource = String(name.c());
    mText = String();
    ThreadUnlock(gMLBoxListLock);
    StartWorker();
}

void MLBox::LoadFromString(String text)
{
    ThreadLock(mLock);
    ClearContents();
    ThreadUnlock(mLock);
    mReady = false;
    ThreadLock(gMLBoxListLock);
    mSource = String();
    mText = String(text.c());
    ThreadUnlock(gMLBoxListLock);
    StartWorker();
}

void MLBox::StartWorker()
{
    mLoadNumber++;
    Thread(&MLBox::LoadStub, this);
}

void MLBox::LoadStub(void* arg)
{
    MLBox* box = static_cast<MLBox*>(arg);

    // Copies are made byte by byte: the box's Strings share counted buffers with the main
    // thread, and a shared count must not be touched from two threads.
    ThreadLock(gMLBoxListLock);
    if (gMLBoxList.Find(arg) < 0)
    {
        ThreadUnlock(gMLBoxListLock);
        return;
    }
    int load = box->mLoadNumber.load();
    String text(box->mText.c());
    String source(box->mSource.c());
    bool fromText = box->mText.Len() > 0;
    if (fromText) box->mFormatting++;
    ThreadUnlock(gMLBoxListLock);

    if (!fromText)
    {
        if (IsWebAddress(source))
        {
            IOBuffer buffer;
            MLDownload(source, kMaxMarkupBytes, buffer);
            text = buffer.ToString(-1);
        }
        else if (source.Len() > 0)
        {
            IOBuffer buffer;
            buffer.SetFileSource(source.c());
            text = buffer.ToString(-1);
            if (text.Len() > kMaxMarkupBytes) text = text.GetSubString(0, kMaxMarkupBytes);
        }

        ThreadLock(gMLBoxListLock);
        if (gMLBoxList.Find(arg) < 0)
        {
            ThreadUnlock(gMLBoxListLock);
            return;
        }
        box->mFormatting++;
        ThreadUnlock(gMLBoxListLock);
    }
    // Only now, counted as formatting, may the worker reach the drawing interface: the box's
    // deletion waits for this count, and the application drops its drawing interface only after
    // its boxes are gone.
    if (gGraphicsPtr) gGraphicsPtr->Threading();

    {
        std::lock_guard<std::mutex> guard(box->mFormatMutex);
        // A newer load of the same box supersedes this one; the newest formats, once.
        if (!box->mAbort && load == box->mLoadNumber.load() && load != box->mWorkerLoad)
        {
            box->mWorkerLoad = load;
            box->Format(text);
        }
    }
    box->mFormatting--;
}

SmartPointer<Preloader> MLBox::Preload(String text)
{
    SmartPointer<Preloader> preloader(new Preloader);
    preloader->mText = text;
    gPreloader = preloader;
    {
        std::lock_guard<std::mutex> guard(mFormatMutex);
        Format(text);
    }
    gPreloader.Release();
    return preloader;
}

// ---------------------------------------------------------------------------------------------
// Clearing and the children of the box
// ---------------------------------------------------------------------------------------------

void MLBox::ClearContents()
{
    ThreadLock(mLock);
    // The CPU tree belongs to the main thread: the buttons and controls are retired here and
    // leave the tree in SettleChildren, and the items that own the controls and the links the
    // buttons point at are kept until then.
    mRetiredButtons.AddList(mLinkButtons);
    mRetiredControls.AddList(mPlacedControls);
    mRetiredItems.AddList(mItems);
    EmptyList(mLinkButtons);
    EmptyList(mControls);
    EmptyList(mPlacedControls);
    mAttachPending = false;
    EmptyList(mItems);
    EmptyList(mRecords);
    mRecordIndex.Clear();
    mOpenLink.Release();
    SetContentSize(0, 0);
    ThreadUnlock(mLock);
}

void MLBox::SetContentSize(float width, float height)
{
    mPendingContent = ZarnPoint(width, height);
    mResizePending = true;
}

void MLBox::SettleChildren()
{
    for (int i = 0; i < mRetiredButtons.GetCount(); i++)
    {
        // An attached button is killed and reaped by the child list; one never attached is ours.
        CPU* button = mRetiredButtons[i];
        if (button->mParent == this)
            button->Kill();
        else
            delete button;
    }
    EmptyList(mRetiredButtons);
    for (int i = 0; i < mRetiredControls.GetCount(); i++) RemoveCPU(mRetiredControls[i]);
    EmptyList(mRetiredControls);
    EmptyList(mRetiredItems);
    EmptyList(mRetiredLinks);
    if (mResizePending)
    {
        mResizePending = false;
        if (mPendingContent.x != mContentWidth || mPendingContent.y != mContentHeight)
        {
            mContentWidth = mPendingContent.x;
            mContentHeight = mPendingContent.y;
            SwipeAreaResized();
        }
    }
    if (mAttachPending)
    {
        mAttachPending = false;
        // Children sit in visible coordinates: a content position p is at p minus the scroll.
        for (int i = 0; i < mLinkButtons.GetCount(); i++)
        {
            CPU* button = mLinkButtons[i];
            button->x -= mScroll.x;
            button->y -= mScroll.y;
            AddCPU(button);
        }
        for (int i = 0; i < mPlacedControls.GetCount(); i++)
        {
            CPU* control = mPlacedControls[i];
            control->x -= mScroll.x;
            control->y -= mScroll.y;
            AddCPU(control);
        }
    }
}

void MLBox::Update()
{
    ThreadLock(mLock);
    SettleChildren();
    ThreadUnlock(mLock);
    if (mChanged.exchange(false)) Changed();
}

// ---------------------------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------------------------

ZarnRect MLBox::GetRecord(String name)
{
    int i = FindNamed(mRecords, mRecordIndex, name);
    return i >= 0 ? mRecords[i]->mRect : ZarnRect(-9999, -9999, -9999, -9999);
}

ZarnRect MLBox::GetRecord(int hash)
{
    uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(hash));
    for (int i = 0; i < mRecords.GetCount(); i++)
        if (mRecords[i]->mHash == wide) return mRecords[i]->mRect;
    return ZarnRect(-9999, -9999, -9999, -9999);
}

SmartPointer<MLObject> MLBox::GetObjectByID(String id)
{
    for (int i = 0; i < mItems.GetCount(); i++)
    {
        MLObject* item = mItems[i].GetPointer();
        if (!item || !item->mID) continue;
        int d = id.IsCaseSensitive() ? id.CompareS(item->mID) : id.CompareI(item->mID);
        if (d == 0) return mItems[i];
    }
    return SmartPointer<MLObject>();
}

MLBox::FlagStruct* MLBox::GetFlagStruct(String name)
{
    int i = FindNamed(mFlags, mFlagIndex, name);
    if (i >= 0) return mFlags[i].GetPointer();
    if (mFlagIndex.Count() != mFlags.GetCount())
    {
        // The list was changed past the index: index it again.
        mFlagIndex.Clear();
        for (int k = 0; k < mFlags.GetCount(); k++) mFlagIndex.Add(mFlags[k]->mName, k);
    }
    FlagStruct* flag = new FlagStruct;
    flag->mName = name;
    mFlagIndex.Add(name, mFlags.GetCount());
    mFlags.Add(SmartPointer<FlagStruct>(flag));
    return flag;
}

bool MLBox::IsFlagSet(String name)
{
    return FindNamed(mFlags, mFlagIndex, name) >= 0;
}

String MLBox::GetFlagValue(String name)
{
    int i = FindNamed(mFlags, mFlagIndex, name);
    return i >= 0 ? mFlags[i]->mValue : String("");
}

void MLBox::AddFont(Font* font, String name)
{
    if (!font) return;
    font->CopyCharacter(60, 127);
    FontStruct* entry = new FontStruct;
    entry->mFont = font;
    entry->mName = name;
    mFonts.Add(SmartPointer<FontStruct>(entry));
    if (!mDefaultFont) mDefaultFont = font;
}

void MLBox::AddIMG(Sprite* sprite, String name)
{
    IMGStruct* entry = new IMGStruct;
    entry->mSprite = sprite;
    entry->mName = name;
    mIMGList.Add(SmartPointer<IMGStruct>(entry));
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void MLBox::Draw()
{
    Graphics* g = gGraphicsPtr;
    ThreadLock(mLock);
    DrawBackground();
    if (mReady)
    {
        if (g) g->SetColor(mTextColor);
        ZarnRect visible = GetVisibleArea();
        for (int i = 0; i < mItems.GetCount(); i++)
        {
            MLObject* item = mItems[i].GetPointer();
            if (!item) continue;
            if ((item->mFlags & kMLNoArea) || !(item->w >= 0) || item->IsInArea(visible))
                item->Draw();
        }
    }
    else
    {
        DrawPending();
    }
    if (g) g->SetColor(1, 1, 1, 1);
    ThreadUnlock(mLock);
}

void MLBox::DrawBackground()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    g->PushTranslate();
    g->Translate(mScroll.x, mScroll.y);
    g->SetColor(mBackgroundColor);
    g->FillRect(0, 0, w, h);
    g->SetColor(1, 1, 1, 1);
    g->PopTranslate();
}

// ---------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------

void MLBox::Notify(void* sender)
{
    String command;
    bool web = false;
    ThreadLock(mLock);
    int index = mLinkButtons.Find(static_cast<CPU*>(sender));
    MLLink* link =
        index >= 0 ? static_cast<MLLinkButton*>(mLinkButtons[index])->mLinkData : nullptr;
    if (link)
    {
        command = String(link->mCommand.c());
        web = link->mWeb;
    }
    ThreadUnlock(mLock);
    if (!link) return;
    if (command.Len() > 0 && command.c()[0] == '"')
        command = command.GetBracedToken('"', '"', false);
    if (web)
    {
        // The address goes to the platform's opener as one argument, never to a shell.
        if (!ClickWebLink(command)) OS_Core::OpenURL(command.c());
        if (gAppPtr) gAppPtr->Minimize();
        return;
    }
    ClickLink(command);
}

bool MLBox::ClickLink(String link)
{
    if (IsWebAddress(link))
    {
        ClearContents();
        Load(link);
        return true;
    }
    if (mLinkListener)
    {
        mLinkListener->mNotifyEvent = static_cast<int>(0xabcdabcdu);
        mLinkListener->mNotifyData = reinterpret_cast<int64_t>(&link);
        mLinkListener->Notify(&mLinkListener->mNotifyEvent);
        mLinkListener->mNotifyData = 0;
    }
    return false;
}
