/*
 * Carries objects from allocation to deletion. operator new leaves the block's address for the
 * constructor, which marks the object heap-owned, and DestroyObject later deletes only objects
 * with that mark. In between, Pass walks the list, initialising and updating live objects and
 * moving killed ones to one of two kill lists, picked by whether the application's update count is
 * odd or even. HouseKeeping, Cleanup and MoveObjectToKillList use the same choice, so they act on
 * the list that a pass in that update would use.
 */
#include "app/zarn_object.h"
#include "app/internal/app_state.h"

#include <new>

#include "engine/zarn_appclock.h"

int gObjectUID = 0;
void* gWantHeap = nullptr;

Object::Object() : mFlags(kNotInitialized), mUniqueID(gObjectUID++)
{
    // Matches only when Object sits at the very start of the allocated block. A stack object or
    // global has another address and stays unmarked.
    if (gWantHeap == this) mFlags |= kHeapOwned;
}

void* Object::operator new(std::size_t size)
{
    void* block = ::operator new(size);
    gWantHeap = block;
    return block;
}

void Object::operator delete(void* block)
{
    // Forgets the address, so that an object later built in the reused memory by other means is
    // not taken for heap-owned.
    gWantHeap = nullptr;
    ::operator delete(block);
}

ObjectManager::ObjectManager()
{
    SetUnique(true);
    SetAllowNull(false);
    SetGrowable(true);
    SetShrink(true);
}

ObjectManager::~ObjectManager()
{
    // The derived class has gone by now, so DestroyObject is this class's own.
    ObjectManager::DestroyListOfObjects(mKillList0);
    if (!mKillList1.IsEmpty()) ObjectManager::DestroyListOfObjects(mKillList1);
    while (mCount > 0)
    {
        // Taken out of the list before it is destroyed, so its destructor no longer finds it
        // there. The count is read again each turn because destructors may change the list.
        Object* object = mSlots[0];
        PointerList<Object*>::Remove(0);
        ObjectManager::DestroyObject(object);
    }
}

bool ObjectManager::Remove(Object* object)
{
    bool found = PointerList<Object*>::Remove(object);
    while (mKillList0.Remove(static_cast<void*>(object))) found = true;
    while (mKillList1.Remove(static_cast<void*>(object))) found = true;
    return found;
}

void ObjectManager::DestroyObject(Object* object)
{
    if (object && object->IsHeapOwned()) delete object;
}

void ObjectManager::DestroyListOfObjects(PointerList<void*>& list)
{
    // Deleting may retire further objects into this list; walk it by index.
    for (int i = 0; i < list.GetCount(); i++) DestroyObject(static_cast<Object*>(list[i]));
    list = PointerList<void*>();  // empties it; the shrink flag releases the storage
}

void ObjectManager::Free()
{
    if (!mKillList0.IsEmpty()) DestroyListOfObjects(mKillList0);
    if (!mKillList1.IsEmpty()) DestroyListOfObjects(mKillList1);
    while (mCount > 0)
    {
        Object* object = mSlots[0];
        PointerList<Object*>::Remove(0);
        DestroyObject(object);
    }
}

PointerList<void*>& ObjectManager::ParityKillList()
{
    // An object retired in update 7 goes to list 1, is left alone in update 8, which uses list 0,
    // and is destroyed when update 9 starts its pass.
    return (AppUpdateCount() & 1) ? mKillList1 : mKillList0;
}

void ObjectManager::Pass(bool conditional)
{
    mCurrentObject = nullptr;
    PointerList<void*>& kill = ParityKillList();
    // This must come before the walk: objects retired below go into the same list and have to
    // outlive this pass.
    if (!kill.IsEmpty()) DestroyListOfObjects(kill);
    for (int i = 0; i < mCount; i++)
    {
        Object* object = mSlots[i];
        mCurrentObject = object;
        if (object->IsKilled())
        {
            // Remove also searches the kill lists, so it has to run before the Add. Stepping i
            // back then revisits the slot that the next object has moved into.
            Remove(object);
            kill.Add(object);
            i--;
            continue;
        }
        // Tested after the killed check, so a killed object is retired even when it cannot update.
        if (conditional && !object->CanUpdate()) continue;
        if (!object->IsInitialized())
        {
            // CanUpdate has just run and may have killed the object; the conditional pass keeps
            // that mark. Either way the flags change before Initialize, so a Kill made inside it
            // sticks; Update still follows once, and the next pass retires the object.
            if (conditional)
                object->mFlags &= static_cast<uint8_t>(~Object::kNotInitialized);
            else
                object->mFlags &=
                    static_cast<uint8_t>(~(Object::kNotInitialized | Object::kKilled));
            object->Initialize();
        }
        object->Update();
    }
    mCurrentObject = nullptr;
}

void ObjectManager::Update()
{
    Pass(false);
}

void ObjectManager::UpdateConditionally()
{
    Pass(true);
}

void ObjectManager::Draw()
{
    mCurrentObject = nullptr;
    for (int i = 0; i < mCount; i++)
    {
        Object* object = mSlots[i];
        // Objects added since the last pass are not drawn until a pass has initialised them.
        if ((object->mFlags & (Object::kNotInitialized | Object::kKilled)) == 0) object->Draw();
    }
}

void ObjectManager::DrawConditionally()
{
    mCurrentObject = nullptr;
    for (int i = 0; i < mCount; i++)
    {
        Object* object = mSlots[i];
        if ((object->mFlags & (Object::kNotInitialized | Object::kKilled)) == 0 &&
            object->CanDraw())
            object->Draw();
    }
}

void ObjectManager::Notify(void* data)
{
    // Unlike drawing, this also reaches objects that are not initialised yet.
    for (int i = 0; i < mCount; i++)
        if (!mSlots[i]->IsKilled()) mSlots[i]->Notify(data);
}

void ObjectManager::HouseKeeping()
{
    PointerList<void*>& kill = ParityKillList();
    if (!kill.IsEmpty()) DestroyListOfObjects(kill);
}

void ObjectManager::Cleanup()
{
    // Nothing is destroyed here, but a HouseKeeping call later in the same update would destroy
    // what this moves.
    PointerList<void*>& kill = ParityKillList();
    for (int i = 0; i < mCount; i++)
    {
        Object* object = mSlots[i];
        if (!object->IsKilled()) continue;
        PointerList<Object*>::Remove(i);
        kill.Add(object);
        i--;
    }
}

void ObjectManager::MoveObjectToKillList(Object* object)
{
    // Taking it out of both kill lists first keeps it from being listed, and so deleted, twice.
    Remove(object);
    ParityKillList().Add(object);
}

int ObjectManager::CountID(int id)
{
    int n = 0;
    for (int i = 0; i < mCount; i++)
        if (mSlots[i]->mID == id) n++;
    return n;
}

void ObjectManager::Sort()
{
    PointerList<Object*> sorted;
    sorted.SetUnique(true);
    for (int i = 0; i < mCount; i++)
    {
        Object* object = mSlots[i];
        int key = object->mSortKey;
        if (key == 0)
        {
            sorted.Add(object);
            continue;
        }
        // Before the first keyed entry whose key is greater, at the index counted over the keyed
        // entries before it.
        int keyed = 0;
        int at = -1;
        for (int k = 0; k < sorted.GetCount(); k++)
        {
            int other = sorted[k]->mSortKey;
            if (other == 0) continue;
            // The strict comparison keeps objects with equal keys in their old order. Keys 5, 3, 4
            // build up as 5, then 3 5, then 3 4 5.
            if (other > key)
            {
                at = keyed;
                break;
            }
            keyed++;
        }
        if (at < 0)
            sorted.Add(object);
        else
            sorted.Insert(object, at);
    }
    Empty();
    AddList(sorted);
}
