// Random records through the level file and SaveGame containers (write, read, compare), and
// random or damaged bytes through their readers and the protobuf reader: every input must be
// read or refused cleanly, with one of the readers' own messages.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/zarn_iobuffer.h"
#include "levels/internal/level_inflate.h"
#include "levels/level_file.h"
#include "levels/proto_wire.h"
#include "engine/zarn_savegame.h"

namespace
{

using Rng = std::mt19937;

// Both ends are included, and lo must not be above hi. The standard fixes the numbers of the
// generator but not how a distribution uses them, so one seed can give other records with another
// library. Counts expected by the tests are therefore loose.
int Pick(Rng& rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Random bytes, or text-like runs that compress well.
std::string RandomLevelBytes(Rng& rng, int maxLength)
{
    // The length can be 0, so empty texts turn up as well.
    const int n = Pick(rng, 0, maxLength);
    std::string s(n, '\0');
    if (Pick(rng, 0, 1))
    {
        for (char& c : s) c = static_cast<char>(Pick(rng, 0, 255));
    }
    else
    {
        static char const words[] = "goo robot lazor crate wumble ";
        // The index moves one letter on every three steps, with a random step of 0 or 1 added,
        // which gives runs of repeated letters. The divisor is 29, the text without its
        // terminator: at i = 86 the index is 28, or 29 and so back to 0.
        for (int i = 0; i < n; ++i) s[i] = words[(i / 3 + Pick(rng, 0, 1)) % (sizeof words - 1)];
    }
    return s;
}

LevelFileParts RandomParts(Rng& rng)
{
    LevelFileParts p;
    // Three records in four have a world of at most 300 bytes, and the rest may go up to 30000.
    p.world = RandomLevelBytes(rng, Pick(rng, 0, 3) ? 300 : 30000);
    p.hasSession = Pick(rng, 0, 1);
    // Filled only with its flag set: a session text without the flag would make the comparison
    // depend on data that the record says it doesn't have.
    if (p.hasSession) p.session = RandomLevelBytes(rng, 200);
    p.hasMarker = Pick(rng, 0, 1);
    p.name = RandomLevelBytes(rng, 20);
    const int tags = Pick(rng, 0, 4);
    for (int i = 0; i < tags; ++i) p.tags.push_back(RandomLevelBytes(rng, 8));
    return p;
}

bool SameParts(LevelFileParts const& a, LevelFileParts const& b)
{
    // Compares field by field, so a field added to LevelFileParts is checked only once it is added
    // here too.
    return a.world == b.world && a.session == b.session && a.marker == b.marker &&
           a.hasSession == b.hasSession && a.hasMarker == b.hasMarker && a.name == b.name &&
           a.tags == b.tags;
}

std::string Zlib(std::string const& data)
{
    // n goes in as the room available, which compressBound makes large enough for the worst case,
    // and comes back as the size used. The string is then cut to that size.
    uLongf n = compressBound(data.size());
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<Bytef const*>(data.data()),
              data.size(), 6);
    out.resize(n);
    return out;
}

TEST(LevelFileRobustTest, RandomRecordsRoundTripInBothEncodings)
{
    // A fixed seed makes a failing round repeatable, and the round number in the message tells
    // which one it was.
    Rng rng(1234);
    int encodings[2] = {0, 0};
    for (int round = 0; round < 300; ++round)
    {
        const LevelFileParts p = RandomParts(rng);
        const std::string file = WriteLevelFile(p);
        // The four letters VZDL and the encoding byte come before the message, so a shorter file
        // couldn't be indexed below.
        ASSERT_GE(file.size(), 5u);
        ASSERT_TRUE(file[4] == 0 || file[4] == 1);
        encodings[static_cast<int>(file[4])]++;

        // The same message in the other encoding.
        std::string message;
        if (file[4] == 1)
        {
            // The limit of 1 << 24 bytes is far above the largest record that RandomParts makes.
            ASSERT_TRUE(InflateLevelData(file.data() + 5, file.size() - 5, message, 1 << 24));
            ASSERT_GE(message.size(), file.size() - 5);  // compressed only when shorter
        }
        else
        {
            message = file.substr(5);
        }
        // The encoding byte is added as a char, since a zero inside a string literal would end the
        // text. Both forms are built by hand, so the reader also meets the one that the writer
        // didn't choose, such as a short message that grew when packed.
        const std::string raw = std::string("VZDL", 4) + '\0' + message;
        const std::string packed = std::string("VZDL", 4) + '\1' + Zlib(message);
        for (std::string const* f : {&file, &raw, &packed})
        {
            LevelFileParts back;
            std::string text;
            ASSERT_TRUE(ReadLevelFile(*f, back, &text)) << text;
            EXPECT_TRUE(SameParts(back, p)) << "round " << round;
        }
    }
    // Shows that the writer picked both encodings often enough for the loop to have tested them.
    EXPECT_GT(encodings[0], 20);
    EXPECT_GT(encodings[1], 20);
}

TEST(LevelFileRobustTest, DamagedFilesAreReadOrRefused)
{
    // The complete set of texts allowed here: a refusal with another text, or with none, fails the
    // test.
    static const std::set<std::string> texts = {
        "not a .zibble file", "the file's encoding is unknown",
        "the file's compressed data is damaged", "the file is damaged"};
    Rng rng(99);
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) files.push_back(WriteLevelFile(RandomParts(rng)));
    for (int round = 0; round < 3000; ++round)
    {
        // A copy, so the damage of one round isn't carried into a later one.
        std::string file = files[round % files.size()];
        switch (Pick(rng, 0, 3))
        {
        case 0:  // flip bytes
            // XOR with a value from 1 to 255 does change the byte, though a second flip may land
            // on the same byte and undo it. The files are not empty, so the index range is valid.
            for (int k = Pick(rng, 1, 4); k > 0; --k)
                file[Pick(rng, 0, static_cast<int>(file.size()) - 1)] ^=
                    static_cast<char>(Pick(rng, 1, 255));
            break;
        case 1:  // cut
            // The new length may equal the old one, which leaves a whole file that should still be
            // read.
            file.resize(Pick(rng, 0, static_cast<int>(file.size())));
            break;
        case 2:  // append
            file += RandomLevelBytes(rng, 8);
            break;
        default:  // raw header on random bytes
            // Encoding 0 sends the random bytes to the message reader, 1 to the decompressor, and
            // 2 is unknown.
            file = std::string("VZDL", 4) + static_cast<char>(Pick(rng, 0, 2)) +
                   RandomLevelBytes(rng, 64);
            break;
        }
        LevelFileParts parts;
        // The marker text shows that a successful read leaves the message alone.
        std::string message = "untouched";
        if (ReadLevelFile(file, parts, &message))
            EXPECT_EQ(message, "untouched");
        else
            EXPECT_TRUE(texts.count(message)) << message;
    }
}

// Reads every field with a randomly chosen getter, descending into some as submessages.
void Walk(ProtoReader r, Rng& rng, int depth)
{
    // Shared by all the repeated fields of this level, so values are appended behind those of
    // earlier fields.
    std::vector<uint32_t> values;
    while (r.Next())
    {
        // The getter is picked without looking at the field's wire type, so getters also meet
        // fields of the wrong type. A ProtoError leaves through all the levels of recursion and is
        // caught in the test.
        switch (Pick(rng, 0, 8))
        {
        case 0: (void)r.Int32(); break;
        case 1: (void)r.UInt32(); break;
        case 2: (void)r.Bool(); break;
        case 3: (void)r.Float(); break;
        case 4: (void)r.Fixed32(); break;
        case 5: (void)r.Bytes(); break;
        case 6: r.AppendUInt32s(values); break;
        case 7:
            // At depth 8 the walk goes no deeper. The field falls through to the default case and
            // stays unread.
            if (depth < 8)
            {
                Walk(r.Message(), rng, depth + 1);
                break;
            }
            [[fallthrough]];
        default: break;  // left for Next to skip
        }
    }
}

TEST(ProtoReaderRobustTest, RandomBytesAreReadOrRefused)
{
    Rng rng(7);
    int refused = 0;
    for (int round = 0; round < 20000; ++round)
    {
        // Exact-size heap copies, so that a read past the end is caught by the sanitizers.
        const std::string data = RandomLevelBytes(rng, 40);
        // A string keeps a terminator behind its text, and often spare room too, which would hide
        // a read just past the end.
        std::vector<char> exact(data.begin(), data.end());
        try
        {
            Walk(ProtoReader(std::string_view(exact.data(), exact.size())), rng, 0);
        }
        catch (ProtoError const&)
        {
            ++refused;
        }
    }
    // Guards against a reader that accepts nearly everything: of 20000 random inputs, more than
    // 1000 must be refused.
    EXPECT_GT(refused, 1000);
}

// A random SaveGame tree: values, child chunks and nested containers.
struct Node
{
    std::vector<int> ints;
    std::vector<float> floats;
    std::string text;
    std::vector<Node> children;
    std::vector<Node> nested;  // nested containers, named "n0", "n1", ...
};

Node RandomNode(Rng& rng, int depth, int& budget)
{
    // The budget is shared by the whole tree and counts ints and floats. A node without values
    // costs nothing, so it is the depth limit that surely ends the recursion.
    Node n;
    for (int k = Pick(rng, 0, 6); k > 0 && budget > 0; --k, --budget)
        n.ints.push_back(static_cast<int>(rng()));
    for (int k = Pick(rng, 0, 3); k > 0 && budget > 0; --k, --budget)
        n.floats.push_back(std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng));
    n.text = RandomLevelBytes(rng, 6);
    if (depth < 6)
    {
        for (int k = Pick(rng, 0, 3); k > 0 && budget > 0; --k)
            n.children.push_back(RandomNode(rng, depth + 1, budget));
        // One node in four, if budget and depth allow, gets a nested container.
        if (Pick(rng, 0, 3) == 0 && budget > 0)
            n.nested.push_back(RandomNode(rng, depth + 1, budget));
    }
    return n;
}

// Writes the node when saving; when loading reads it back and compares with the node. The
// path names the node uniquely, so that no two nested containers share a name.
void SyncNode(SaveGame& s, Node const& n, std::string const& path, bool& same)
{
    // The count is saved but not used when loading: the loops follow the given tree. Both
    // directions therefore make the same calls in the same order, and damaged data can't change
    // how many there are.
    int count = static_cast<int>(n.ints.size());
    s.Sync(&count);
    for (int v : n.ints)
    {
        int w = v;
        s.Sync(&w);
        // Saving leaves w as it was, so the flag can turn false only while loading.
        same = same && w == v;
    }
    for (float v : n.floats)
    {
        float w = v;
        s.Sync(&w);
        same = same && w == v;
    }
    String text(n.text.c_str());
    s.Sync(&text);
    // The String was made from a C string and ends at the first zero byte, so only that part is
    // compared: for the bytes a, b, 0, c it is "ab". Without a zero byte, substr takes the whole
    // text.
    same = same && n.text.substr(0, n.text.find('\0')) == text.c();
    for (size_t i = 0; i < n.children.size(); ++i)
    {
        // Each StartChunk needs its EndChunk, also when loading, or the values after the child
        // would go to the wrong chunk.
        s.StartChunk();
        SyncNode(s, n.children[i], path + "." + std::to_string(i), same);
        s.EndChunk();
    }
    for (size_t i = 0; i < n.nested.size(); ++i)
    {
        // Built from the full path: the nested container of the root's second child is ".1n0",
        // that of the root itself "n0".
        const std::string name = path + "n" + std::to_string(i);
        SyncNode(*s.GetNestedSaveGame(name.c_str()), n.nested[i], name, same);
    }
}

TEST(SaveGameRobustTest, RandomTreesRoundTripAndDamagedOnesAreReadOrRefused)
{
    Rng rng(4321);
    for (int round = 0; round < 300; ++round)
    {
        int budget = 400;
        const Node tree = RandomNode(rng, 0, budget);
        SaveGame s;
        s.SetVersion(16);
        s.Saving("unused");
        bool same = true;
        SyncNode(s, tree, "", same);
        IOBuffer file;
        // The version goes in front of the container, as in a level file.
        file.WriteInt(16);
        ASSERT_TRUE(s.Commit(file));
        const std::string bytes(file.GetData(), file.GetLength());

        SaveGame back;
        back.SetVersion(16);
        // Reading starts at the version int and not behind it, so the buffer is rewound to its
        // very start.
        file.SeekBeginning();
        ASSERT_TRUE(back.Loading(file));
        SyncNode(back, tree, "", same);
        EXPECT_TRUE(same) << "round " << round;

        for (int k = 0; k < 10; ++k)
        {
            std::string damaged = bytes;
            // Half of the copies are cut, and up to three bytes are then flipped. With no cut and
            // no flip the copy stays whole and is simply read.
            if (Pick(rng, 0, 1)) damaged.resize(Pick(rng, 0, static_cast<int>(damaged.size())));
            for (int f = Pick(rng, 0, 3); f > 0 && !damaged.empty(); --f)
                damaged[Pick(rng, 0, static_cast<int>(damaged.size()) - 1)] ^=
                    static_cast<char>(Pick(rng, 1, 255));
            IOBuffer in;
            // The buffer is given the string's own memory, so the string is declared first and
            // outlives it.
            in.SetMemorySource(damaged.data(), static_cast<int>(damaged.size()));
            SaveGame d;
            d.SetVersion(16);
            // A refused load must leave an empty container, without the chunks or nested
            // containers read before the damage was found.
            if (!d.Loading(in))
            {
                EXPECT_EQ(d.GetNestedCount(), 0);
                EXPECT_EQ(d.GetRoot()->mChildren.GetCount(), 0);
            }
            // A routine run on whatever was read never fails.
            bool ignored = true;
            // Also run after a refused load. The comparison means nothing here; what counts is
            // that the calls return when the data runs out or doesn't fit.
            SyncNode(d, tree, "", ignored);
        }
    }
}

}  // namespace
