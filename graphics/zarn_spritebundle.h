// SpriteBundle: one sprite sheet, a set of texture pages plus the record stream that cuts the
// sheet's sprites and fonts out of them.
//
// For a sheet NAME the pages are the pictures "images://NAME", "images://NAME-1", ... (the scan
// stops at the first missing page) and the record stream is "images://NAME.bundle": a plain
// sequence of records with no header, count or names, read by the sheet's generated loader (the
// virtual Load) in the sheet's fixed member order. A sprite record is
//     int8 page, float32 srcX srcY srcW srcH, int32 width height,
//     float32 drawW drawH offsetX offsetY, byte rotated (bit 0), int32 pointCount,
//     pointCount x (float32 x, float32 y)
// i.e. 46 + 8n bytes, read by Sprite::BundleLoad.
//
// Loads are reference-counted: only the first Load of a bundle loads its pages; each Unload(false)
// lowers the count and the pages go at 0. The record stream is open from LoadData until
// UnloadData or an Unload.
//
// A bundle can also be a ".dyna" archive of named entries looked up at run time (zarn_dyna.cpp):
// each entry is a text name, an int32 absolute position of the next entry, and a payload (a
// sprite record without its page byte, or a nested file). The archive stays open as the record
// stream and its texture is page 0.
//
// Threads: a sheet's loader runs on one asset-loader worker thread. Load decodes the sheet's
// pages on that thread and a few helper threads at once (at most the machine's hardware threads,
// 2 to 8, for all bundles loading at the same time together); the page textures are then created
// through Graphics on the loading thread, in page order, under the graphics lock (the helpers
// only decode, so a sheet may also load on the drawing thread while it holds that lock). The
// helpers have ended and every page is in before Load returns, so the loader reads its records
// with all pages present. The record stream is opened under the graphics lock. Load and Unload of
// one bundle are not called from two threads at once.
#pragma once

#include <atomic>

#include "engine/zarn_array.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

class IOBuffer;
class Image;
class Sprite;

// DoesImageExist of the path, else of its "4444-" form, else of its "565-" form (the prefix goes
// in front of the file name).
bool DoesPrefixedImageExist(String path);

class SpriteBundle
{
public:
    struct DynaData
    {
        String mName;
        int mPosition = 0;
    };
    struct NameToSprite
    {
        String mName;
        Sprite* mSprite = nullptr;
    };

    SpriteBundle();
    virtual ~SpriteBundle();
    SpriteBundle(SpriteBundle const&) = delete;
    SpriteBundle& operator=(SpriteBundle const&) = delete;

    // The sheet's generated loader; nothing in the base class.
    virtual void Load() {}

    // --- Pages ---
    // Loads the pages of the sheet, several at once. False when the bundle was loaded already
    // (the count is raised all the same) or no page was found. A page that is found but does not
    // decode keeps its place with the texture Graphics answers for it.
    bool Load(String name, bool setLoaded);
    // One page from a file name used as it is.
    bool LoadManual(String name);
    void Unload(bool force);

    // --- The record stream ---
    // Opens "images://NAME.bundle" (or the lower-cased name's); nothing when a stream is open
    // already, mData stays null when neither file exists.
    void LoadData(String name);
    // Opens "NAME.bundle" without any prefix.
    void LoadDataManual(String name);
    void UnloadData();

    // UVs of the following sprite records computed against (w, h) instead of the page size;
    // the form without arguments goes back to the page size.
    static void OverrideTextureSize(int w, int h);
    static void OverrideTextureSize();

    // Size of a loaded page ((0, 0) for an index that names none).
    IPoint GetSize(int page);
    bool IsRetina(String name);
    Sprite* GetSpriteByName(String name);

    // A threaded load of this bundle (nothing in the game starts one).
    void LoadThreaded();
    static void LoadThreadedStub(void* bundle);

    // --- .dyna archives (zarn_dyna.cpp) ---
    bool LoadDyna(String name, bool setLoaded);
    bool LoadDyna(IOBuffer& archive, Image& picture, bool setLoaded);
    bool LoadDynaDataOnly(String name);
    void UnloadDynaDataOnly();
    // The stream with its cursor at the entry's payload, or at its end when there is no such
    // entry; null when no archive is open.
    IOBuffer* PointAtDyna(char const* name);
    bool GetDynaFile(char const* name, IOBuffer& out);
    bool DoesDynaExist(char const* name);
    void DumpDyna();

    // --- The record ---
    PointerList<SmartPointer<DynaData>> mDynaList;
    PointerList<SmartPointer<NameToSprite>> mNameList;
    int mLoadCount = 0;
    Array<int> mPages;
    Array<IPoint> mPageSizes;
    IOBuffer* mData = nullptr;
    bool mLoaded = false;
    std::atomic<bool> mOnLoaderThread{false};
    std::atomic<bool> mThreadedLoading{false};

protected:
    // Counts a load call: true when this call is the one that loads; otherwise answer holds what
    // the call returns (false for a repeated call, the threaded load's outcome once it ended).
    bool ClaimLoad(bool& answer);
    // Waits while another thread runs this bundle's threaded load.
    void WaitForThreadedLoad(int ms);
    // Fills mDynaList from the open stream, starting at its cursor. False (with the list empty
    // and the stream closed) for an archive whose next-entry positions do not move forward
    // inside the file.
    bool ScanDyna();
    // mData becomes the whole named file.
    void OpenStream(String const& path);
    // Deletes mData; a stream opened from a file that was read but not exactly to its end is
    // reported on the console with the file's name.
    void CloseStream();
};
