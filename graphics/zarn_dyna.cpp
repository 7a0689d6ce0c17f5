// SpriteBundle: ".dyna" archives, named entries looked up at run time.
//
// The archive is a sequence of entries, each a name (IOBuffer text), an int32 absolute position
// of the next entry, and a payload up to that position: a sprite record without its page byte
// or a nested file (int32 length, bytes). There is no header and no count. The archive's
// texture is the picture named like the archive without its ".dyna".
//
// Every next-entry position is checked before the scan moves to it: it must lie at or after the
// end of the entry's own header and inside the archive. An archive that breaks this is refused
// as a whole (nothing listed, no stream kept), so a hostile file can neither loop the scan nor
// point a lookup outside the data.
#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_image.h"
#include "graphics/internal/zarn_sprite_graphics.h"
#include "graphics/zarn_spritebundle.h"

namespace
{

String WithDynaExtension(String name)
{
    if (name.FindI(".dyna", 0) < 0) name += ".dyna";
    return name;
}

}  // namespace

bool SpriteBundle::ScanDyna()
{
    mDynaList = PointerList<SmartPointer<DynaData>>();
    IOBuffer& d = *mData;
    while (d.GetData() && d.GetCursor() < d.GetLength() && !d.IsError())
    {
        int entry = d.GetCursor();
        String name = d.ReadString();
        // A header cut off by the end of the file ends the scan; the entries before it stay.
        if (d.IsError() || d.IsAtEnd()) break;
        int next = d.ReadInt();
        if (d.IsError()) break;
        int position = d.GetCursor();
        if (next < position || next > d.GetLength())
        {
            gConsole.Out(
                "Dyna archive refused: the entry at byte %d gives the next entry at %d "
                "(payload at %d, archive of %d bytes)",
                entry, next, position, d.GetLength());
            UnloadData();
            return false;
        }
        DynaData* data = new DynaData();
        data->mName = name;
        data->mPosition = position;
        mDynaList.Add(SmartPointer<DynaData>(data));
        d.Seek(next);
    }
    return true;
}

bool SpriteBundle::LoadDyna(String name, bool setLoaded)
{
    bool answer = false;
    if (!ClaimLoad(answer)) return answer;

    name = WithDynaExtension(name);
    if (!DoesFileExist(name))
    {
        if (setLoaded) mLoaded = true;
        return false;
    }
    OpenStream(name);
    if (!ScanDyna())
    {
        if (setLoaded) mLoaded = true;
        return false;
    }

    String picture = name;
    picture.DeleteI(".dyna");
    mPages.Reset();
    mPages[0] = SpriteGraphics().LoadTexture(picture);
    if (setLoaded) mLoaded = true;
    return true;
}

bool SpriteBundle::LoadDyna(IOBuffer& archive, Image& picture, bool setLoaded)
{
    bool answer = false;
    if (!ClaimLoad(answer)) return answer;

    if (archive.GetLength() <= 0 || archive.GetData() == nullptr)
    {
        if (setLoaded) mLoaded = true;
        return false;
    }
    CloseStream();
    mData = new IOBuffer();
    mData->SetMemorySource(archive.GetData(), archive.GetLength());
    mData->Seek(archive.GetCursor());
    if (!ScanDyna())
    {
        if (setLoaded) mLoaded = true;
        return false;
    }

    mPages.Reset();
    mPages[0] = SpriteGraphics().LoadTexture(picture);
    if (setLoaded) mLoaded = true;
    return true;
}

bool SpriteBundle::LoadDynaDataOnly(String name)
{
    if (mLoadCount > 0) return false;
    WaitForThreadedLoad(25);
    name = WithDynaExtension(name);
    if (!DoesFileExist(name)) return false;
    OpenStream(name);
    return ScanDyna();
}

void SpriteBundle::UnloadDynaDataOnly()
{
    if (mLoadCount != 0) return;
    UnloadData();
}

IOBuffer* SpriteBundle::PointAtDyna(char const* name)
{
    if (!mData) return nullptr;
    for (int i = 0; i < mDynaList.GetCount(); i++)
    {
        DynaData* entry = mDynaList[i].GetPointer();
        if (entry && entry->mName.CompareI(name) == 0)
        {
            mData->Seek(entry->mPosition);
            return mData;
        }
    }
    mData->SeekEnd();
    return mData;
}

bool SpriteBundle::GetDynaFile(char const* name, IOBuffer& out)
{
    IOBuffer* d = PointAtDyna(name);
    if (!d || d->GetCursor() >= d->GetLength() || !d->GetData() || d->IsError()) return false;
    d->ReadBuffer(out);
    // A nested length that runs past the archive leaves out empty and is not a file.
    return !d->IsError();
}

bool SpriteBundle::DoesDynaExist(char const* name)
{
    for (int i = 0; i < mDynaList.GetCount(); i++)
    {
        DynaData* entry = mDynaList[i].GetPointer();
        if (entry && entry->mName.CompareI(name) == 0) return true;
    }
    return false;
}

void SpriteBundle::DumpDyna()
{
    for (int i = 0; i < mDynaList.GetCount(); i++)
    {
        DynaData* entry = mDynaList[i].GetPointer();
        if (entry) gConsole.Out("Dyna: [%s]", entry->mName);
    }
}
