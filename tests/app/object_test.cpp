/*
 * Checks how ObjectManager runs, retires and deletes Objects, using probes that write each call
 * into a shared text log. A pass initialises and updates its members; a killed one moves to one of
 * two kill lists picked by the update count's parity and is deleted when that list comes round
 * again. The log is global, so the fixture clears it before each test, and tests clear it again to
 * drop the noise of their own setup. Tests that depend on deletion timing create a TestApp and set
 * or freeze its mUpdateCount by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zarn_object.h"
#include "app/internal/app_state.h"
#include "app_test_support.h"
#include "engine/zarn_utils.h"

namespace
{

using apptest::Log;
using apptest::Note;

// Logs its calls as "name:call" and sets an outside flag in its destructor, so a test can see
// deletion without touching the freed object. The hook runs after the update is logged, which lets
// it kill or add objects in the middle of a pass.
class Probe : public Object
{
public:
    explicit Probe(std::string n, bool* gone = nullptr) : name(std::move(n)), deleted(gone) {}
    ~Probe() override
    {
        if (deleted) *deleted = true;
    }
    void Initialize() override { Note(name + ":init"); }
    void Update() override
    {
        Note(name + ":update");
        if (onUpdate) onUpdate();
    }
    void Draw() override { Note(name + ":draw"); }

    std::string name;
    bool* deleted;
    std::function<void()> onUpdate;
};

class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { Log().clear(); }
};

TEST_F(ObjectTest, UniqueIdsCountUpFromTheCounter)
{
    // The counter is global, so it is set to a known value first. Each construction takes the
    // current value and then raises it: 500, 501, leaving 502.
    gObjectUID = 500;
    Probe a("a");
    Probe* b = new Probe("b");
    EXPECT_EQ(a.mUniqueID, 500);
    EXPECT_EQ(b->mUniqueID, 501);
    EXPECT_EQ(gObjectUID, 502);
    delete b;
}

TEST_F(ObjectTest, OnlyHeapObjectsAreHeapOwned)
{
    Probe onStack("s");
    Probe* onHeap = new Probe("h");
    EXPECT_FALSE(onStack.IsHeapOwned());
    EXPECT_TRUE(onHeap->IsHeapOwned());
    EXPECT_FALSE(onHeap->IsInitialized());
    EXPECT_FALSE(onHeap->IsKilled());
    delete onHeap;
    EXPECT_EQ(gWantHeap, nullptr);
}

TEST_F(ObjectTest, ManagerInitialisesOnceAndUpdatesEveryPass)
{
    ObjectManager manager;
    manager.Add(new Probe("a"));
    manager.Update();
    manager.Update();
    EXPECT_EQ(Log(), (std::vector<std::string>{"a:init", "a:update", "a:update"}));
}

TEST_F(ObjectTest, AddingTwiceOrNullIsIgnored)
{
    ObjectManager manager;
    Probe* a = new Probe("a");
    manager.Add(a);
    manager.Add(a);
    manager.Add(nullptr);
    EXPECT_EQ(manager.GetCount(), 1);
}

// With the application's update count, an object killed in its own update of update n is
// retired in that pass and deleted at the start of the pass of update n + 2.
TEST_F(ObjectTest, KilledInItsOwnUpdateLivesTwoMoreUpdates)
{
    apptest::TestApp app;
    ObjectManager manager;
    bool gone = false;
    Probe* a = new Probe("a", &gone);
    int updates = 0;
    a->onUpdate = [&] {
        if (++updates == 1) a->Kill();
    };
    manager.Add(a);
    app.mUpdateCount = 10;
    manager.Update();  // update 10: killed, then retired when... the walk passed it already
    EXPECT_FALSE(gone);
    EXPECT_EQ(manager.GetCount(), 1);
    app.mUpdateCount = 11;
    manager.Update();  // found killed: onto kill list 1
    EXPECT_FALSE(gone);
    EXPECT_EQ(manager.GetCount(), 0);
    app.mUpdateCount = 12;
    manager.Update();  // kill list 0: not it
    EXPECT_FALSE(gone);
    app.mUpdateCount = 13;
    manager.Update();  // kill list 1 destroyed
    EXPECT_TRUE(gone);
    // The hook ran just once, so an object waiting for deletion gets no further updates.
    EXPECT_EQ(updates, 1);
}

TEST_F(ObjectTest, AnObjectKilledByAnEarlierOneIsRetiredInTheSamePass)
{
    apptest::TestApp app;
    ObjectManager manager;
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    manager.Add(a);
    manager.Add(b);
    manager.Update();
    Log().clear();
    // The walk reaches b after a has killed it, so b is retired without an update and only a's
    // line is logged.
    a->onUpdate = [&] { b->Kill(); };
    manager.Update();
    EXPECT_EQ(Log(), (std::vector<std::string>{"a:update"}));
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetKillList(app.mUpdateCount % 2).GetCount(), 1);
}

TEST_F(ObjectTest, ObjectsAddedDuringAPassRunInThatPass)
{
    ObjectManager manager;
    Probe* a = new Probe("a");
    a->onUpdate = [&] {
        // The count guard adds a single object: once it is in, the list holds two.
        if (manager.GetCount() == 1) manager.Add(new Probe("late"));
    };
    manager.Add(a);
    manager.Update();
    EXPECT_EQ(Log(), (std::vector<std::string>{"a:init", "a:update", "late:init", "late:update"}));
}

TEST_F(ObjectTest, KillingAMemberRemovesItWithoutDeleting)
{
    ObjectManager manager;
    // The flag is declared before the member because the member's destructor still writes to it
    // when the test returns.
    bool gone = false;
    Probe member("m", &gone);
    manager.Add(&member);
    member.Kill();
    // Four passes are more than a killed heap object needs to be deleted, so the flag staying
    // false shows that a stack object is only dropped from the list.
    for (int i = 0; i < 4; i++) manager.Update();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_FALSE(gone);
}

TEST_F(ObjectTest, FreeDeletesLiveAndKilledAtOnce)
{
    ObjectManager manager;
    bool goneA = false, goneB = false;
    Probe* a = new Probe("a", &goneA);
    Probe* b = new Probe("b", &goneB);
    manager.Add(a);
    manager.Add(b);
    b->Kill();
    // This pass takes b off the live list, so Free has to empty a kill list as well as the live
    // one.
    manager.Update();
    manager.Free();
    EXPECT_TRUE(goneA);
    EXPECT_TRUE(goneB);
    EXPECT_TRUE(manager.IsEmpty());
}

TEST_F(ObjectTest, FrozenUpdateCountDeletesOnePassAfterRemoval)
{
    apptest::TestApp app;
    // With the count stuck at 4 each pass uses kill list 0: one pass puts the object there and the
    // next deletes it.
    app.mUpdateCount = 4;
    ObjectManager manager;
    bool gone = false;
    Probe* a = new Probe("a", &gone);
    manager.Add(a);
    manager.Update();
    a->Kill();
    manager.Update();
    EXPECT_FALSE(gone);
    manager.Update();
    EXPECT_TRUE(gone);
}

TEST_F(ObjectTest, DrawSkipsUninitialisedAndKilled)
{
    ObjectManager manager;
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    manager.Add(a);
    manager.Update();
    // Added after the pass, b has not been initialised, so Draw must leave it out.
    manager.Add(b);
    Log().clear();
    manager.Draw();
    EXPECT_EQ(Log(), (std::vector<std::string>{"a:draw"}));
    Log().clear();
    a->Kill();
    manager.Draw();
    EXPECT_TRUE(Log().empty());
}

TEST_F(ObjectTest, RemoveTakesAnObjectOutOfEveryList)
{
    ObjectManager manager;
    Probe a("a");
    manager.Add(&a);
    a.Kill();
    manager.Update();
    // The object has been killed and a pass has run, yet the first Remove still finds it; the
    // second finds nothing.
    EXPECT_TRUE(manager.Remove(&a));
    EXPECT_FALSE(manager.Remove(&a));
}

TEST_F(ObjectTest, CountIDAndSort)
{
    ObjectManager manager;
    Probe a("a"), b("b"), c("c"), d("d");
    a.mID = b.mID = 7;
    a.mSortKey = 3;
    b.mSortKey = 1;
    c.mSortKey = 2;
    manager.Add(&a);
    manager.Add(&b);
    manager.Add(&c);
    // This one sets no sort key and is expected to come last, after keys 1, 2 and 3.
    manager.Add(&d);
    EXPECT_EQ(manager.CountID(7), 2);
    manager.Sort();
    std::vector<std::string> order;
    for (Object* o : manager) order.push_back(static_cast<Probe*>(o)->name);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a", "d"}));
    // The probes live on the stack and are destroyed before the manager, so they are taken out
    // while still alive.
    manager.Remove(&a);
    manager.Remove(&b);
    manager.Remove(&c);
    manager.Remove(&d);
}

TEST_F(ObjectTest, TheEngineReadsSortKeysThroughTheApplication)
{
    apptest::TestApp app;
    Probe a("a");
    a.mSortKey = 42;
    EXPECT_EQ(Utils::GetObjectSortKey(&a), 42);
}

}  // namespace
