/*
 * Runs a container's Sync, StartChunk and EndChunk calls once to store values and again to read
 * them back, and checks the bytes, the results and the console lines. Values carry no names, so a
 * loading routine must repeat the calls in the order used for saving. The fixture puts a platform
 * link with in-memory files and a capturing console sink in place of the real ones. Round-trip
 * tests turn a saved container into a byte string and load it into a fresh one. The damage tests
 * build byte strings by hand from Ints and expect a refused load to leave an empty but usable
 * container.
 */
#include "engine/zarn_savegame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_links_support.h"
#include "engine/zarn_color.h"
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

namespace
{

// In-memory files and captured console lines.
enginetest::MemoryPlatformLink gSavegameMemory;
// Refers to the link's own map, so a test can plant a file or inspect a written one directly. It
// must stay below gSavegameMemory, whose member it binds to.
std::map<std::string, std::string>& gSavegameFiles = gSavegameMemory.files;
std::vector<std::string> gSavegameLines;

// Copies the text into a std::string, so a recorded line does not depend on how long the caller's
// buffer lives.
void SavegameCapture(char const* text)
{
    gSavegameLines.push_back(text);
}

// Packs each int as its four raw bytes in the machine's byte order, so Ints({5, 4}) is 8 bytes
// long. Appending by pointer and length keeps the zero bytes that a C string append would stop at.
std::string Ints(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.append(reinterpret_cast<char const*>(&v), 4);
    return s;
}

std::string FloatBytes(float f)
{
    return std::string(reinterpret_cast<char const*>(&f), 4);
}

// The link, the file map, the line list and the sink are globals shared between tests, so each
// test sets them up afresh and puts the sink back afterwards.
class SaveGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallEnginePlatformLink(&gSavegameMemory);
        gSavegameFiles.clear();
        gSavegameLines.clear();
        // The old sink has to be saved before the next line replaces it; otherwise TearDown would
        // put the capture function back.
        mSavedSink = gConsoleSink;
        gConsoleSink = SavegameCapture;
    }
    void TearDown() override
    {
        gConsoleSink = mSavedSink;
        InstallEnginePlatformLink(nullptr);
    }

    // The bytes Commit(IOBuffer&) appends, behind the version.
    static std::string Committed(SaveGame& s)
    {
        // Commit into a buffer leaves the version out while Loading expects it first, so it is
        // written here to make the result loadable by LoadBytes.
        IOBuffer b;
        b.WriteInt(s.GetVersion());
        EXPECT_TRUE(s.Commit(b));
        // The length is passed because the bytes contain zeros, which would end a plain C string
        // copy.
        return std::string(b.GetData(), b.GetLength());
    }

    // Loads bytes (version first) into s.
    static bool LoadBytes(SaveGame& s, std::string const& bytes)
    {
        IOBuffer b;
        // The cast only satisfies the parameter type. The caller's string stays alive until
        // Loading has returned.
        b.SetMemorySource(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
        return s.Loading(b);
    }

    ConsoleSink mSavedSink = nullptr;
};

// The routine of the container's own example: int 7, then a chunk holding float 1.5.
void ExampleRoutine(SaveGame& s, int& i, float& f)
{
    s.Sync(&i);
    s.StartChunk();
    s.Sync(&f);
    s.EndChunk();
}

TEST_F(SaveGameTest, ExampleFileByteForByte)
{
    SaveGame s;
    s.SetVersion(5);
    s.Saving("sandbox://example.sav");
    int i = 7;
    float f = 1.5f;
    ExampleRoutine(s, i, f);
    EXPECT_TRUE(s.Commit());
    // Field by field: version 5, 4 bytes of root values, the value 7, 1 child chunk; then the
    // child's 4 value bytes, 1.5 and its 0 children; last, 0 nested containers. That is eight
    // fields of 4 bytes, 32 in total.
    const std::string expected = Ints({5, 4, 7, 1, 4}) + FloatBytes(1.5f) + Ints({0}) + Ints({0});
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(gSavegameFiles["sandbox://example.sav"], expected);

    SaveGame back;
    back.SetVersion(5);
    ASSERT_TRUE(back.Loading("sandbox://example.sav"));
    int i2 = 0;
    float f2 = 0;
    ExampleRoutine(back, i2, f2);
    EXPECT_EQ(i2, 7);
    EXPECT_EQ(f2, 1.5f);
    EXPECT_FALSE(back.Commit());  // loading: writes nothing
    EXPECT_EQ(gSavegameFiles.size(), 1u);

    SaveGame other;
    // The file says version 5, so a container set to 16 refuses it. The routine can still run
    // afterwards and reads zeros.
    other.SetVersion(16);
    EXPECT_FALSE(other.Loading("sandbox://example.sav"));
    // Both start at 5 so that the zeros checked below can come only from Sync overwriting them.
    i2 = 5;
    f2 = 5;
    ExampleRoutine(other, i2, f2);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(f2, 0.0f);
    EXPECT_TRUE(gSavegameLines.empty());
}

// A routine may ask for more than the file holds, as when it has gained fields. Missing values
// read as zero, missing chunks still open and close in pairs, and nothing is printed.
TEST_F(SaveGameTest, LoadingMoreThanStored)
{
    SaveGame s;
    s.Saving("x");
    int v = 3;
    s.Sync(&v);
    const std::string bytes = Committed(s);

    SaveGame back;
    ASSERT_TRUE(LoadBytes(back, bytes));
    // b and c start at 9 to show that a missing value is written as zero instead of being left
    // alone.
    int a = 0, b = 9, c = 9;
    back.Sync(&a);
    back.Sync(&b);  // past the end of the root's values
    back.StartChunk();
    back.StartChunk();  // two chunks the file never had
    back.Sync(&c);
    back.EndChunk();
    back.EndChunk();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(back.GetCurrent(), back.GetRoot());
    EXPECT_TRUE(gSavegameLines.empty());
}

// While saving, asking twice for the same name makes two entries. While loading, the same call
// searches by name and returns the first match, so the second entry has to be reached by index.
TEST_F(SaveGameTest, NestedContainers)
{
    SaveGame s;
    s.Saving("x");
    int one = 1, two = 2, three = 3;
    s.GetNestedSaveGame("Robot")->Sync(&one);
    SaveGame* second = s.GetNestedSaveGame("Robot");
    second->Sync(&two);
    second->GetNestedSaveGame("inner")->Sync(&three);
    EXPECT_EQ(s.GetNestedCount(), 2);
    const std::string bytes = Committed(s);

    SaveGame back;
    ASSERT_TRUE(LoadBytes(back, bytes));
    EXPECT_EQ(back.GetNestedCount(), 2);
    int v = 0;
    back.GetNestedSaveGame("robot")->Sync(&v);  // ignoring case: the first entry
    EXPECT_EQ(v, 1);
    String exact("robot");
    // The flag on the name passed in decides how the search compares. With it set, "robot" no
    // longer matches "Robot", and the count goes from 2 to 3.
    exact.SetCaseSensitive(true);
    SaveGame* made = back.GetNestedSaveGame(exact);  // no exact match: a new empty entry
    EXPECT_EQ(back.GetNestedCount(), 3);
    // v still holds 1 from the first entry, so reading 0 shows that the new entry is empty.
    made->Sync(&v);
    EXPECT_EQ(v, 0);
    SaveGame* inner = back.GetNestedEntry(1)->mNested->GetNestedSaveGame("INNER");
    inner->Sync(&v);
    EXPECT_EQ(v, 3);
}

TEST_F(SaveGameTest, EndsRightAfterTheRootChunk)
{
    // Version, then a root chunk with one int and no children; no nested count.
    SaveGame s;
    // Version 0 matches a container whose version was never set. Next come 4 value bytes, the
    // value 11 and 0 children, and the data ends where a nested count could follow.
    ASSERT_TRUE(LoadBytes(s, Ints({0, 4, 11, 0})));
    EXPECT_EQ(s.GetNestedCount(), 0);
    EXPECT_EQ(s.Sync(0), 11);
    // Only the version: an empty root.
    SaveGame t;
    EXPECT_TRUE(LoadBytes(t, Ints({0})));
    // The argument is no fallback while loading: with nothing stored, Sync(5) gives 0.
    EXPECT_EQ(t.Sync(5), 0);
}

// Each misuse prints one line and leaves the data alone. After Clear no chunk is current, so v
// keeps 4, Sync(9) hands back its argument and Rewind has nothing to rewind.
TEST_F(SaveGameTest, ConsoleMessages)
{
    SaveGame s;
    s.Saving("x");
    s.EndChunk();
    EXPECT_EQ(s.GetCurrent(), s.GetRoot());
    s.Clear();
    int v = 4;
    s.Sync(&v);
    EXPECT_EQ(s.Sync(9), 9);
    s.Rewind();
    EXPECT_EQ(gSavegameLines,
              (std::vector<std::string>{"ERROR: SaveGame::EndChunk called on Main Chunk!",
                                        "SaveGame::Sync() - Trying to sync from outside a chunk!",
                                        "SaveGame::Sync() - Trying to sync from outside a chunk!",
                                        "Called SaveGame::Rewind outside of a chunk!"}));
    EXPECT_EQ(v, 4);
}

TEST_F(SaveGameTest, OpenChunkWritesNothing)
{
    // A good file stays when a routine forgets an EndChunk, here or in a nested container.
    gSavegameFiles["sandbox://keep.sav"] = "good";
    SaveGame s;
    s.Saving("sandbox://keep.sav");
    s.StartChunk();
    EXPECT_FALSE(s.Commit());
    // Closing this chunk leaves the one opened in the nested container as the sole reason for the
    // next two refusals.
    s.EndChunk();
    s.GetNestedSaveGame("n")->StartChunk();
    IOBuffer b;
    EXPECT_FALSE(s.Commit(b));
    // An empty buffer shows that the open chunk is noticed before any byte is written.
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_FALSE(s.Commit());
    EXPECT_EQ(gSavegameFiles["sandbox://keep.sav"], "good");
    EXPECT_EQ(gSavegameLines.size(), 3u);
    EXPECT_EQ(gSavegameLines[0], "SaveGame::Commit() - Trying to commit with an open Chunk!");
}

// One routine serves both directions. Between the runs each variable is overwritten with something
// other than its saved value, so a Sync that did nothing would fail the checks.
TEST_F(SaveGameTest, EveryValueKindRoundTrips)
{
    char c = -5;
    bool flag = true;
    int i = -123456;
    unsigned int u = 0xfedcba98u;
    long long ll = -1234567890123LL;
    // Negative zero compares equal to zero, so the check further down uses signbit to see that the
    // sign survived.
    float f = -0.0f;
    double d = 2.5e300;
    ZarnPoint p(1.5f, -2.0f);
    IPoint ip(-3, 40);
    ZarnRect r(1, 2, 3, 4);
    Color col(0.1f, 0.2f, 0.3f, 0.4f);
    String text("hello");
    IOBuffer blob;
    blob.WriteInt(77);
    // The zero in the middle shows that the raw form goes by the given length and does not stop at
    // a terminator.
    char raw[3] = {'a', 0, 'c'};
    int before = 0;

    SaveGame s;
    s.Saving("x");
    auto routine = [&](SaveGame& g, int& byValue, bool& notNull, bool& sum) {
        g.Sync(&c);
        g.Sync(&flag);
        g.StartChunk();
        g.Sync(&i);
        g.Sync(&u);
        g.Sync(&ll);
        g.Sync(&f);
        g.Sync(&d);
        g.EndChunk();
        g.Sync(&p);
        g.Sync(&ip);
        g.Sync(&r);
        g.Sync(&col);
        g.Sync(&text);
        g.Sync(&blob);
        g.Sync(raw, 3);
        byValue = g.Sync(byValue);
        // When saving, notNull is true and a real address goes in. When loading it is false and
        // null goes in, so a true result must come from the file.
        notNull = g.SyncNotNull(notNull ? &before : nullptr);
        sum = g.Checksum(1234);
    };
    int byValue = 99;
    bool notNull = true, sum = false;
    routine(s, byValue, notNull, sum);
    EXPECT_TRUE(sum);
    const std::string bytes = Committed(s);

    c = 0;
    flag = false;
    i = 0;
    u = 0;
    ll = 0;
    f = 1;
    d = 0;
    p = ZarnPoint();
    ip = IPoint();
    r = ZarnRect();
    col = Color();
    text = "x";
    blob.Reset(true);
    std::memset(raw, 0, 3);
    byValue = 0;
    notNull = false;
    sum = false;
    SaveGame back;
    ASSERT_TRUE(LoadBytes(back, bytes));
    routine(back, byValue, notNull, sum);
    EXPECT_EQ(c, -5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 0xfedcba98u);
    EXPECT_EQ(ll, -1234567890123LL);
    EXPECT_TRUE(std::signbit(f));
    EXPECT_EQ(d, 2.5e300);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, -2.0f);
    EXPECT_EQ(ip.x, -3);
    EXPECT_EQ(ip.y, 40);
    EXPECT_EQ(r.w, 3.0f);
    EXPECT_EQ(r.h, 4.0f);
    EXPECT_EQ(col.a, 0.4f);
    EXPECT_STREQ(text.c(), "hello");
    EXPECT_EQ(blob.ReadInt(), 77);
    EXPECT_EQ(std::string(raw, 3), std::string("a\0c", 3));
    EXPECT_EQ(byValue, 99);
    EXPECT_TRUE(notNull);
    EXPECT_TRUE(sum);
}

// Damaged and crafted files: each is refused as a whole and leaves an empty container.
TEST_F(SaveGameTest, DamagedFilesAreRefused)
{
    // Each Ints({0, 1}) is a chunk with no values and one child, and the last Ints({0, 0}) closes
    // the chain. This loop runs once more than the one for atLimit, which puts the innermost chunk
    // one level past the limit.
    std::string deep = Ints({0});
    for (int i = 0; i <= kSaveGameMaxDepth; ++i) deep += Ints({0, 1});
    deep += Ints({0, 0});
    std::string atLimit = Ints({0});
    for (int i = 0; i < kSaveGameMaxDepth; ++i) atLimit += Ints({0, 1});
    atLimit += Ints({0, 0});

    struct Case
    {
        char const* name;
        std::string bytes;
        bool ok;
    };
    // Rows follow the file order: version, value length in bytes, values, child count, children,
    // nested count, nested entries. For example, {0, 100, 1} promises 100 value bytes with 4 left,
    // and {0, 0, 2, 0, 0} promises two children where the 8 bytes left hold one empty chunk.
    Case const cases[] = {
        {"empty", "", false},
        {"version cut short", std::string("\0\0", 2), false},
        {"values longer than the file", Ints({0, 100, 1}), false},
        {"negative value length", Ints({0, -1, 0}), false},
        {"child count beyond the bytes left", Ints({0, 0, 2, 0, 0}), false},
        {"child count of a million at the end", Ints({0, 0, 1000000}), false},
        {"negative child count", Ints({0, 0, -1, 0}), false},
        {"nested count beyond the bytes left", Ints({0, 0, 0, 5, 1, 0, 0}), false},
        {"negative nested count", Ints({0, 0, 0, -3}), false},
        {"nested count cut short", Ints({0, 0, 0}) + "\1", false},
        {"nested entry whose chunk runs past the end", Ints({0, 0, 0, 1, 1}) + '\0' + Ints({9, 0}),
         false},
        {"chunks nested past the limit", deep, false},
        {"chunks nested to the limit", atLimit, true},
        {"one empty child", Ints({0, 0, 1, 0, 0}), true},
        {"no nested entries", Ints({0, 0, 0, 0}), true},
        {"bytes after the nested entries", Ints({0, 0, 0, 0}) + "garbage", false},
        {"a count after the nested entries", Ints({0, 0, 0, 0, 0}), false},
        {"bytes after the last nested entry", Ints({0, 0, 0, 1, 1}) + '\0' + Ints({0, 0, 0}) + "x",
         false},
        {"one nested entry, data ends after its root", Ints({0, 0, 0, 1, 1}) + '\0' + Ints({0, 0}),
         true},
    };
    for (Case const& c : cases)
    {
        SaveGame s;
        EXPECT_EQ(LoadBytes(s, c.bytes), c.ok) << c.name;
        if (c.ok) continue;
        EXPECT_EQ(s.GetNestedCount(), 0) << c.name;
        // This one is an ASSERT because the next line dereferences the root.
        ASSERT_NE(s.GetRoot(), nullptr) << c.name;
        EXPECT_EQ(s.GetRoot()->mChildren.GetCount(), 0) << c.name;
        EXPECT_EQ(s.GetCurrent(), s.GetRoot()) << c.name;
        // A refused container still behaves as a loaded one with no data: Sync gives 0, not the 7
        // passed in.
        EXPECT_EQ(s.Sync(7), 0) << c.name;
    }
}

TEST_F(SaveGameTest, NestedContainersCountTowardsTheDepth)
{
    // A chain of nested entries, each in the previous container's root.
    auto chain = [](int levels) {
        // Each level adds a root chunk without values or children, a nested count of 1 and the
        // start of that entry. The final Ints({0, 0}) is the innermost root, which may end the
        // data without a nested count.
        std::string s = Ints({0});
        for (int i = 0; i < levels; ++i) s += Ints({0, 0, 1, 1}) + '\0';
        s += Ints({0, 0});
        return s;
    };
    // The same limit applies as for chunks in chunks: a chain of kSaveGameMaxDepth containers
    // loads and one more is refused.
    SaveGame ok;
    EXPECT_TRUE(LoadBytes(ok, chain(kSaveGameMaxDepth)));
    SaveGame refused;
    EXPECT_FALSE(LoadBytes(refused, chain(kSaveGameMaxDepth + 1)));
}

}  // namespace
