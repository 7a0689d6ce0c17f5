/*
 * Exercises the Utils sorts, the nearest-neighbour path, the point array helpers and Alphabetize
 * on small inputs with hand-worked results. The lists hold untyped pointers, so the member sorts
 * learn where the key lies from two addresses: an element and the member inside it. The object
 * sorts instead ask the installed application link for a key, which the ObjectSorts fixture
 * installs before a test and removes after it. Records and objects carry an id or tag set from
 * their starting position, so a result also shows what happened to equal keys.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "engine/zarn_links.h"
#include "engine/zarn_utils.h"

namespace
{
// A stand-in for the framework's Object: the sorts reach the sort key only through the reader
// that the framework installs.
struct Keyed
{
    virtual ~Keyed() = default;
    // Set to the object's starting position, which tells objects with equal keys apart after a
    // sort.
    int tag = 0;
    int sortKey = 0;
};

// An application whose objects are Keyed records.
class KeyedApp : public EngineAppLink
{
public:
    int ObjectSortKey(void const* object) override
    {
        // The list has dropped the type, so this cast is right only while the entries were added
        // as Keyed pointers.
        return static_cast<Keyed const*>(object)->sortKey;
    }
};

class ObjectSorts : public ::testing::Test
{
protected:
    void SetUp() override { InstallEngineAppLink(&mApp); }
    // The link points into the fixture, so it is taken out before mApp is destroyed.
    // ObjectSortsWithoutReader also depends on no link being left behind.
    void TearDown() override { InstallEngineAppLink(nullptr); }
    KeyedApp mApp;
};

struct Record
{
    int id;
    float z;
    ZarnPoint where;
    int depth;
};

// Every entry is dereferenced, so a list that may hold null cannot be passed here;
// NullEntriesGoToTheEnd compares pointers instead.
std::vector<int> Ids(PointerList<void*>& list)
{
    std::vector<int> ids;
    for (void* p : list) ids.push_back(static_cast<Record*>(p)->id);
    return ids;
}

std::vector<int> Tags(PointerList<void*>& list)
{
    std::vector<int> tags;
    for (void* p : list) tags.push_back(static_cast<Keyed*>(p)->tag);
    return tags;
}

std::vector<std::string> UtilsTexts(Array<String> const& a)
{
    std::vector<std::string> out;
    for (String const& s : a) out.push_back(s.c());
    return out;
}
}  // namespace

// ---------------------------------------------------------------------------
// Insertion sorts by a member
// ---------------------------------------------------------------------------

TEST(MemberSorts, StableAscendingByEachMember)
{
    float const nan = std::nanf("");
    // Every key has a tie that tests stability: z is 1 for ids 1 and 3, depth is -1 for 1 and 4
    // and 2 for 0 and 2, x is 2 for 1 and 2 and 5 for 0 and 4, and y is 0 for 2 and 3.
    Record records[] = {
        {0, 3.0f, {5, 1}, 2}, {1, 1.0f, {2, 9}, -1},  {2, nan, {2, 0}, 2},
        {3, 1.0f, {9, 0}, 0}, {4, -2.0f, {5, 5}, -1},
    };
    auto fill = [&](PointerList<void*>& list) {
        for (Record& r : records) list.Add(&r);
    };

    PointerList<void*> byZ;
    fill(byZ);
    // The first record only serves as a sample: the distance from its start to its z locates the
    // key in the other elements too.
    Utils::SortListByZ(byZ, &records[0], &records[0].z);
    EXPECT_EQ(Ids(byZ), (std::vector<int>{4, 1, 3, 0, 2}));  // not a number goes last

    PointerList<void*> byDepth;
    fill(byDepth);
    // The same function name takes an int member here, so the keys are compared as integers.
    Utils::SortListByZ(byDepth, &records[0], &records[0].depth);
    EXPECT_EQ(Ids(byDepth), (std::vector<int>{1, 4, 3, 0, 2}));

    PointerList<void*> byX;
    fill(byX);
    Utils::SortPointListByX(byX, &records[0], &records[0].where);
    EXPECT_EQ(Ids(byX), (std::vector<int>{1, 2, 0, 4, 3}));

    PointerList<void*> byY;
    fill(byY);
    Utils::SortPointListByY(byY, &records[0], &records[0].where);
    EXPECT_EQ(Ids(byY), (std::vector<int>{2, 3, 0, 4, 1}));
}

TEST(MemberSorts, NaNKeysAlreadyPlacedAreSteppedOver)
{
    // An element goes before the first placed key that is greater; a placed NaN is never
    // greater, so later elements pass it.
    float const nan = std::nanf("");
    Record records[] = {{0, 2.0f, {}, 0}, {1, nan, {}, 0}, {2, 1.0f, {}, 0}, {3, 3.0f, {}, 0}};
    PointerList<void*> list;
    for (Record& r : records) list.Add(&r);
    // Traced: 2 is placed, NaN finds nothing greater and goes behind it, 1 goes before 2, and 3
    // passes 1, 2 and NaN to the end. A NaN therefore ends up last only if no later element passes
    // it.
    Utils::SortListByZ(list, &records[0], &records[0].z);
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 0, 1, 3}));
}

TEST(MemberSorts, NullEntriesGoToTheEnd)
{
    Record a{0, 5.0f, {}, 0};
    Record b{1, 1.0f, {}, 0};
    PointerList<void*> list;
    // Must come before the null is added; the count of 3 below confirms that the null was stored.
    list.SetAllowNull(true);
    list.Add(&a);
    list.Add(nullptr);
    list.Add(&b);
    Utils::SortListByZ(list, &a, &a.z);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a);
    EXPECT_EQ(list[2], nullptr);
}

// ---------------------------------------------------------------------------
// Object sorts
// ---------------------------------------------------------------------------

TEST_F(ObjectSorts, SortListOfObjectsIsDescendingAndStable)
{
    Keyed objects[3];
    int keys[] = {3, 5, 3};
    PointerList<void*> list;
    for (int i = 0; i < 3; i++)
    {
        objects[i].tag = i;
        objects[i].sortKey = keys[i];
        list.Add(&objects[i]);
    }
    Utils::SortListOfObjects(list);
    // Key 5 comes first, then the two objects with key 3 in their starting order, tags 0 and 2.
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 0, 2}));
}

TEST_F(ObjectSorts, QuicksortsOrderByKeyOverTheRange)
{
    int const keys[] = {4, -1, 7, 4, 0, 9, 2, 2, -5};
    int const n = 9;
    Keyed objects[n];
    PointerList<void*> list;
    for (int i = 0; i < n; i++)
    {
        objects[i].tag = i;
        objects[i].sortKey = keys[i];
        list.Add(&objects[i]);
    }
    // Reads keys rather than tags, so the order among equal keys plays no part in this test.
    auto keysOf = [&](PointerList<void*>& l) {
        std::vector<int> out;
        for (void* p : l) out.push_back(static_cast<Keyed*>(p)->sortKey);
        return out;
    };
    // An end of -1 stands for the end of the list, so all nine elements are sorted.
    Utils::QuicksortObjects(list, 0, -1);
    EXPECT_EQ(keysOf(list), (std::vector<int>{-5, -1, 0, 2, 2, 4, 4, 7, 9}));
    Utils::QuicksortObjectsReverse(list, 0, -1);
    EXPECT_EQ(keysOf(list), (std::vector<int>{9, 7, 4, 4, 2, 2, 0, -1, -5}));
    // Only [2, 5) is touched; a range past the end is cut to the elements there are.
    Utils::QuicksortObjects(list, 2, 5);
    // Positions 2 to 4 held 4, 4, 2 and now hold 2, 4, 4. The 2 at position 5 stays put, which
    // shows that the end is exclusive.
    EXPECT_EQ(keysOf(list), (std::vector<int>{9, 7, 2, 4, 4, 2, 0, -1, -5}));
    Utils::QuicksortObjects(list, 6, 100);
    EXPECT_EQ(keysOf(list), (std::vector<int>{9, 7, 2, 4, 4, 2, -5, -1, 0}));
    EXPECT_EQ(list.GetCount(), n);
}

TEST_F(ObjectSorts, QuicksortIsDeterministicForEqualKeys)
{
    // Not stable, but always the same order for the same input: the pivot is the range's first
    // element. [a3 b1 c3 d1] ascending partitions around a: b and d move below it.
    Keyed objects[4];
    int keys[] = {3, 1, 3, 1};
    PointerList<void*> list;
    for (int i = 0; i < 4; i++)
    {
        objects[i].tag = i;
        objects[i].sortKey = keys[i];
        list.Add(&objects[i]);
    }
    Utils::QuicksortObjects(list, 0, -1);
    // The two objects with key 1 come out swapped, tags 3 and 1, while those with key 3 keep their
    // order.
    EXPECT_EQ(Tags(list), (std::vector<int>{3, 1, 0, 2}));
}

TEST_F(ObjectSorts, SharedObjectListsSortTheSameWay)
{
    PointerList<SmartPointer<Keyed>> list;
    int keys[] = {5, 1, 4, 1, 3};
    for (int i = 0; i < 5; i++)
    {
        Keyed* k = new Keyed;
        k->tag = i;
        k->sortKey = keys[i];
        // The list's smart pointer takes over the new object; once the temporary is gone it is the
        // sole owner, so nothing here deletes k.
        list.Add(SmartPointer<Keyed>(k));
    }
    Utils::QuicksortObjects(&list, 0, -1);
    std::vector<int> sorted;
    for (int i = 0; i < list.GetCount(); i++) sorted.push_back(list[i]->sortKey);
    EXPECT_EQ(sorted, (std::vector<int>{1, 1, 3, 4, 5}));
    Utils::QuicksortObjectsReverse(&list, 0, -1);
    sorted.clear();
    for (int i = 0; i < list.GetCount(); i++)
    {
        sorted.push_back(list[i]->sortKey);
        // A count of 1 after both sorts shows that moving the entries neither leaked nor dropped a
        // reference.
        EXPECT_EQ(list[i].GetShareCount(), 1);
    }
    EXPECT_EQ(sorted, (std::vector<int>{5, 4, 3, 1, 1}));
    // A null list must be accepted as nothing to sort. The cast gives the null the same list type
    // as the calls above.
    Utils::QuicksortObjects(static_cast<PointerList<SmartPointer<Keyed>>*>(nullptr), 0, -1);
}

// A plain TEST, so no fixture installs a link and the sorts have no way to read a key.
TEST(ObjectSortsWithoutReader, OrderStaysAsItWas)
{
    Keyed objects[3];
    PointerList<void*> list;
    for (int i = 0; i < 3; i++)
    {
        objects[i].tag = i;
        // Keys 3, 2, 1 would be reversed by an ascending quicksort that could read them, so
        // unchanged tags show that it moved nothing.
        objects[i].sortKey = 3 - i;
        list.Add(&objects[i]);
    }
    Utils::QuicksortObjects(list, 0, -1);
    Utils::SortListOfObjects(list);
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1, 2}));
}

// ---------------------------------------------------------------------------
// Nearest-neighbour path
// ---------------------------------------------------------------------------

TEST(ClosestPath, GreedyPathDropsRepeatedPoints)
{
    ZarnPoint p[] = {{5, 0}, {1, 0}, {1, 0}, {3, 0}};
    PointerList<void*> list;
    for (ZarnPoint& q : p) list.Add(&q);
    // From the origin the nearest point is p[1]; its twin p[2] is dropped, then 3 and 5 follow.
    // The list itself shrinks from four entries to three.
    Utils::SortPointListByClosest(list, ZarnPoint(0, 0));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], &p[1]);
    EXPECT_EQ(list[1], &p[3]);
    EXPECT_EQ(list[2], &p[0]);
}

TEST(ClosestPath, TiesGoToTheEarlierAndFarPointsAreNeverTaken)
{
    ZarnPoint p[] = {{0, 2}, {2, 0}, {2000000, 0}};
    PointerList<void*> list;
    for (ZarnPoint& q : p) list.Add(&q);
    // The first two points both lie 2 from the start, so the earlier one wins. The third is beyond
    // the reach of the search and is lost from the list.
    Utils::SortPointListByClosest(list, ZarnPoint(0, 0));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], &p[0]);
    EXPECT_EQ(list[1], &p[1]);
}

TEST(ClosestPath, NotANumberPointIsTakenOnce)
{
    // Its distance reads as 0 and it equals no point, not even itself; it still joins the path
    // only once.
    float const nan = std::nanf("");
    ZarnPoint p[] = {{4, 0}, {nan, 0}, {1, 0}};
    PointerList<void*> list;
    for (ZarnPoint& q : p) list.Add(&q);
    // The NaN point wins first with its distance of 0. Measured from it, the other distances read
    // as 0 too, so the tie goes to the earlier p[0], although p[2] is nearer to the start.
    Utils::SortPointListByClosest(list, ZarnPoint(0, 0));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], &p[1]);
    EXPECT_EQ(list[1], &p[0]);
    EXPECT_EQ(list[2], &p[2]);
}

TEST(ClosestPath, MemberFormReadsThePointInsideEachElement)
{
    Record records[] = {{0, 0, {9, 9}, 0}, {1, 0, {1, 1}, 0}, {2, 0, {4, 4}, 0}};
    PointerList<void*> list;
    for (Record& r : records) list.Add(&r);
    Utils::SortPointListByClosest(list, &records[0], &records[0].where, ZarnPoint(0, 0));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 0}));
}

// ---------------------------------------------------------------------------
// Point arrays
// ---------------------------------------------------------------------------

TEST(PointArrays, BubbleSortsAreStable)
{
    Array<IPoint> a;
    // Each y is the point's starting index, so the y values after the sort by x reveal the order
    // of ties, and sorting by y must restore the original array.
    for (IPoint p : {IPoint(3, 0), IPoint(1, 1), IPoint(3, 2), IPoint(1, 3), IPoint(-2, 4)})
        a.Add(p);
    Utils::SortIPointArrayByX(a);
    std::vector<int> ys;
    for (IPoint const& p : a) ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<int>{4, 1, 3, 0, 2}));
    Utils::SortIPointArrayByY(a);
    for (int i = 0; i < a.Size(); i++) EXPECT_EQ(a[i].y, i);
}

TEST(PointArrays, UniqueAddsAndRemovals)
{
    Array<ZarnPoint> points;
    points.Add(ZarnPoint(0, 0));
    Utils::AddUniquePointToArray(points, ZarnPoint(0.5f, 0), 1.0f);
    EXPECT_EQ(points.Size(), 1);
    // Exactly 1.0 away is far enough to be added, while 0.5 was refused: only points closer than
    // the given distance count as repeats.
    Utils::AddUniquePointToArray(points, ZarnPoint(1, 0), 1.0f);
    EXPECT_EQ(points.Size(), 2);
    // A plain Add skips the distance check and makes a second (0, 0), so the removal below must
    // take out both copies to leave one point.
    points.Add(ZarnPoint(0, 0));
    EXPECT_TRUE(Utils::IsPointInArray(points, ZarnPoint(1, 0)));
    Utils::RemovePointFromArray(points, ZarnPoint(0, 0));
    ASSERT_EQ(points.Size(), 1);
    EXPECT_EQ(points[0].x, 1.0f);
    EXPECT_FALSE(Utils::IsPointInArray(points, ZarnPoint(0, 0)));
    Utils::RemovePointFromArray(points, ZarnPoint(1, 0));
    EXPECT_EQ(points.Size(), 0);

    Array<IPoint> ipoints;
    Utils::AddUniqueIPointToArray(ipoints, IPoint(1, 2));
    Utils::AddUniqueIPointToArray(ipoints, IPoint(1, 2));
    Utils::AddUniqueIPointToArray(ipoints, IPoint(2, 1));
    EXPECT_EQ(ipoints.Size(), 2);
    EXPECT_TRUE(Utils::IsIPointInArray(ipoints, IPoint(2, 1)));
    Utils::RemoveIPointFromArray(ipoints, IPoint(1, 2));
    ASSERT_EQ(ipoints.Size(), 1);
    EXPECT_EQ(ipoints[0], IPoint(2, 1));
}

TEST(PointArrays, UniquePointListHandsOutCopies)
{
    PointerList<void*> list;
    Utils::AddUniquePointToList(list, ZarnPoint(1, 2));
    Utils::AddUniquePointToList(list, ZarnPoint(1, 2));
    Utils::AddUniquePointToList(list, ZarnPoint(2, 1));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(static_cast<ZarnPoint*>(list[1])->x, 2.0f);
    // The list holds heap copies that the caller must free. The cast is needed because deleting
    // through a void pointer is undefined.
    for (void* p : list) delete static_cast<ZarnPoint*>(p);
}

// ---------------------------------------------------------------------------
// Alphabetize
// ---------------------------------------------------------------------------

TEST(Alphabetize, IgnoresCaseOverTheRange)
{
    Array<String> words;
    for (char const* w : {"pear", "Apple", "banana", "apple2", "Cherry"}) words.Add(w);
    words.Add(String());
    Utils::Alphabetize(words, 0, -1);
    EXPECT_EQ(UtilsTexts(words),
              (std::vector<std::string>{"", "Apple", "apple2", "banana", "Cherry", "pear"}));

    Array<String> part;
    for (char const* w : {"z", "c", "b", "a"}) part.Add(w);
    // The end is exclusive: only "c" and "b" change places, and the final "a" stays.
    Utils::Alphabetize(part, 1, 3);
    EXPECT_EQ(UtilsTexts(part), (std::vector<std::string>{"z", "b", "c", "a"}));
    Utils::Alphabetize(part, 0, 10);  // cut to the elements there are; the array does not grow
    EXPECT_EQ(part.Size(), 4);
    EXPECT_EQ(UtilsTexts(part), (std::vector<std::string>{"a", "b", "c", "z"}));

    char t1[] = "delta";
    char t2[] = "Alpha";
    char t3[] = "charlie";
    Array<char*> raw;
    raw.Add(t1);
    raw.Add(t2);
    raw.Add(nullptr);
    raw.Add(t3);
    // Only the pointers are reordered, so the checks compare addresses. A null entry sorts before
    // every text.
    Utils::Alphabetize(raw, 0, -1);
    EXPECT_EQ(raw[0], nullptr);
    EXPECT_EQ(raw[1], t2);
    EXPECT_EQ(raw[2], t3);
    EXPECT_EQ(raw[3], t1);
}

TEST(Alphabetize, FoldsOnlyAToZWhateverTheLocale)
{
    // Copied into a string because later setlocale calls may overwrite the text that the returned
    // pointer refers to.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    for (char const* name : {"C", "de_DE.ISO-8859-1", "de_DE.UTF-8", "C.UTF-8"})
    {
        // A locale that is not installed gives null and is skipped, so the names actually tested
        // depend on the machine.
        if (!std::setlocale(LC_ALL, name)) continue;
        Array<String> words;
        // The bytes C9 and E9 are one letter's upper and lower case in ISO-8859-1. They must stay
        // distinct and sort after "Z", which also requires comparing bytes as unsigned.
        for (char const* w : {"\xE9t\xE9", "b", "_x", "\xC9T\xC9", "A", "[", "Z"}) words.Add(w);
        Utils::Alphabetize(words, 0, -1);
        // Folded to lower case first, so "[" and "_" sort before the letters.
        EXPECT_EQ(UtilsTexts(words),
                  (std::vector<std::string>{"[", "_x", "A", "b", "Z", "\xC9T\xC9", "\xE9t\xE9"}))
            << name;
    }
    std::setlocale(LC_ALL, saved.c_str());
}
