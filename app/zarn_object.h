// Object and ObjectManager: the root of everything the engine updates, and the owning list that
// initialises, updates, draws and retires objects.
//
// Killing an object only marks it. Its manager takes it out of the list at its next pass and
// puts it on the kill list of the application's update parity; that list is destroyed at the
// start of the manager's next pass of the same parity. A pointer to a killed object therefore
// stays valid for the rest of the update in which it was killed and the whole update after it.
//
// Only heap-owned objects (made by Object::operator new) are ever deleted by a manager; an
// object built as a member, a global or on the stack is only taken out of the lists.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/zarn_pointerlist.h"

class SyncBuffer;

class Object
{
public:
    // Flag bits of mFlags; bits 3 to 7 belong to derived classes.
    static constexpr uint8_t kNotInitialized = 1;
    static constexpr uint8_t kKilled = 2;
    static constexpr uint8_t kHeapOwned = 4;

    Object();
    virtual ~Object() = default;

    // Allocates the block and remembers its address in gWantHeap, so that the constructor that
    // runs at that address marks the object heap-owned.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    virtual void Initialize() {}
    virtual void Update() {}
    virtual void Draw() {}
    virtual void Notify(void* data) {}
    virtual void Sync(SyncBuffer& buffer) {}
    virtual int Query(char* text) { return 0; }
    virtual void Kill() { mFlags |= kKilled; }
    virtual bool CanUpdate() { return true; }
    virtual bool CanDraw() { return true; }

    bool IsKilled() const { return (mFlags & kKilled) != 0; }
    bool IsInitialized() const { return (mFlags & kNotInitialized) == 0; }
    bool IsHeapOwned() const { return (mFlags & kHeapOwned) != 0; }

    uint8_t mFlags;
    int mID = 0;       // kind id chosen by the derived class
    int mUniqueID;     // from gObjectUID
    int mSortKey = 0;  // order key of ObjectManager::Sort
};

class ObjectManager : public PointerList<Object*>
{
public:
    ObjectManager();
    ~ObjectManager() override;

    // Takes the object out of the object list and both kill lists; true when it was in any of
    // them. The object is not deleted.
    bool Remove(Object* object) override;
    using PointerList<Object*>::Remove;

    // Destroys every object at once, live and killed alike.
    virtual void Free();
    // Deletes the object when it is heap-owned; anything else is left alone.
    virtual void DestroyObject(Object* object);
    // DestroyObject on each entry in order; then the list is emptied and its storage released.
    virtual void DestroyListOfObjects(PointerList<void*>& list);

    // The main pass: destroys the kill list of this update's parity, then initialises and
    // updates the live objects and retires the killed ones.
    void Update();
    // The same, but a live object is initialised and updated only when it CanUpdate().
    void UpdateConditionally();
    void Draw();
    void DrawConditionally();
    void Notify(void* data);

    // Destroys the kill list of the current parity only.
    void HouseKeeping();
    // Moves every killed object to the kill list of the current parity without updating.
    void Cleanup();
    void MoveObjectToKillList(Object* object);
    // Objects in the list (killed ones included) whose kind id is id.
    int CountID(int id);
    // Reorders the list by sort key (zero keys stay where the walk appends them).
    void Sort();

    Object* GetCurrentObject() const { return mCurrentObject; }
    PointerList<void*>& GetKillList(int parity) { return parity ? mKillList1 : mKillList0; }

protected:
    PointerList<void*> mKillList0;
    PointerList<void*> mKillList1;
    Object* mCurrentObject = nullptr;

    // The kill list of the application's current update parity.
    PointerList<void*>& ParityKillList();
    void Pass(bool conditional);
};
