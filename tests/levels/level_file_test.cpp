/*
 * Checks how level files are written, read, refused and loaded. A file is the four characters
 * VZDL, one encoding byte (0 for raw, 1 for zlib) and a message of numbered fields in protobuf
 * wire format. The helpers build such files by hand, so the reader can be tested on bytes the
 * writer would never make, and the writer's output can be compared byte for byte. Read failures
 * are told apart by their message text, which the tests treat as part of the contract. The tests
 * that load by path share one in-memory platform link, and each installs it and removes it again.
 */
#include "levels/level_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_links_support.h"
#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "levels/internal/level_inflate.h"
#include "levels/proto_wire.h"

namespace
{

// compressBound gives the largest size the output can need. compress2 takes n as the room
// available and sets it to the bytes used, so the string has to be cut to n afterwards. The
// default level 9 is the one the writer uses for messages up to kLevelFileBestCompressionBytes;
// larger ones have to be compared with level 4.
std::string Zlib(std::string const& data, int level = 9)
{
    uLongf n = compressBound(data.size());
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                        reinterpret_cast<Bytef const*>(data.data()), data.size(), level),
              Z_OK);
    out.resize(n);
    return out;
}

// The encoding is added as a single char, so 0 becomes a real zero byte. A body given as a plain
// literal ends at its first zero byte; bodies that contain one need std::string with a length.
std::string File(char encoding, std::string const& body)
{
    return std::string("VZDL") + encoding + body;
}

// The long run of one letter makes the message shrink under zlib, so this record is written with
// encoding 1. The marker has no data because the writer drops it, and a round trip could not
// compare equal otherwise. The empty tag in the middle shows whether empty entries keep their
// place.
LevelFileParts SampleParts()
{
    LevelFileParts p;
    p.world = std::string(4000, 'w') + "end";
    p.session = "session bytes";
    p.hasSession = true;
    p.hasMarker = true;
    p.name = "Goo Caves";
    p.tags = {"hard", "", "boss"};
    return p;
}

// The has flags are compared apart from the data: a session that is present but empty is not the
// same record as one without a session.
void ExpectSame(LevelFileParts const& a, LevelFileParts const& b)
{
    EXPECT_EQ(a.world, b.world);
    EXPECT_EQ(a.session, b.session);
    EXPECT_EQ(a.marker, b.marker);
    EXPECT_EQ(a.hasSession, b.hasSession);
    EXPECT_EQ(a.hasMarker, b.hasMarker);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.tags, b.tags);
}

TEST(LevelFileTest, RefusalsAndTheirTexts)
{
    const std::string good = WriteLevelFile(SampleParts());
    // The cases that lengthen or shorten this file expect the compression error, so they hold only
    // if the file is compressed.
    ASSERT_EQ(good[4], 1);
    std::string message;
    std::string garbageStream = Zlib("x");
    garbageStream[garbageStream.size() - 1] ^= 0x55;  // Adler-32 no longer matches

    struct Case
    {
        char const* name;
        std::string bytes;
        char const* message;  // null: accepted
    };
    // The expected text shows how far the reader got: the magic and the encoding byte, then the
    // zlib stream, then the message. In the messages 0x0a is field 1 with wire type 2 (1 * 8 + 2),
    // here claiming 5 bytes where 3 follow, and 0x0b is field 1 with wire type 3. The literals are
    // split before "abc" because those letters are hex digits and would be drawn into the escape.
    Case const cases[] = {
        {"empty", "", "not a .zibble file"},
        {"magic alone", "VZDL", "not a .zibble file"},
        {"other magic", File(0, "").replace(0, 4, "VZDM"), "not a .zibble file"},
        {"magic and raw encoding, nothing else", File(0, ""), nullptr},
        {"encoding 2", File(2, ""), "the file's encoding is unknown"},
        {"encoding 255", File(char(255), "\x0a\x00"), "the file's encoding is unknown"},
        {"compressed, one byte too many", good + '\0', "the file's compressed data is damaged"},
        {"compressed, cut short", good.substr(0, good.size() - 1),
         "the file's compressed data is damaged"},
        {"compressed, no stream at all", File(1, ""), "the file's compressed data is damaged"},
        {"compressed, bad checksum", File(1, garbageStream),
         "the file's compressed data is damaged"},
        {"compressed, not zlib", File(1, "hello there"), "the file's compressed data is damaged"},
        {"raw, length past the end",
         File(0,
              "\x0a\x05"
              "abc"),
         "the file is damaged"},
        {"raw, bad wire type", File(0, "\x0b"), "the file is damaged"},
        {"raw, field 0", File(0, std::string("\x00\x00", 2)), "the file is damaged"},
        {"compressed, damaged message",
         File(1, Zlib("\x0a\x05"
                      "abc")),
         "the file is damaged"},
    };
    for (Case const& c : cases)
    {
        // An accepted file leaves the caller's message as it was, so the marker text has to
        // survive.
        message = "untouched";
        // The record starts out filled. The one accepted case holds no fields, and the comparison
        // with a fresh record shows that reading clears what the caller passed in.
        LevelFileParts parts = SampleParts();
        const bool ok = ReadLevelFile(c.bytes, parts, &message);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        EXPECT_EQ(message, c.message ? c.message : "untouched") << c.name;
        if (!ok) continue;
        LevelFileParts fresh;
        ExpectSame(parts, fresh);
    }
    // The message pointer is optional.
    LevelFileParts parts;
    EXPECT_FALSE(ReadLevelFile("VZDL", parts, nullptr));
    EXPECT_TRUE(ReadLevelFile(good, parts, nullptr));
}

// Parts are stored as they are read, and a later error does not take them back. The damaged tag
// itself is not added. A caller must therefore go by the return value and not by whether the parts
// are filled.
TEST(LevelFileTest, FieldsBeforeDamageStay)
{
    std::string message;
    std::string body;
    {
        ProtoWriter w(body);
        w.Bytes(1, "world");
        w.Bytes(4, "name");
    }
    body +=
        "\x2a\x09"
        "short";  // field 5 claims 9 bytes, 5 follow
    LevelFileParts parts;
    EXPECT_FALSE(ReadLevelFile(File(0, body), parts, &message));
    EXPECT_EQ(message, "the file is damaged");
    EXPECT_EQ(parts.world, "world");
    EXPECT_EQ(parts.name, "name");
    EXPECT_TRUE(parts.tags.empty());
}

TEST(LevelFileTest, WrittenLayout)
{
    // Too short to shrink under zlib: raw, fields in the order 1, 2, 3, 4, 5.
    LevelFileParts p;
    p.world = "W";
    p.hasSession = true;
    p.hasMarker = true;
    p.marker = "dropped";  // the marker part is written empty
    p.name = "N";
    p.tags = {"", "t"};
    const std::string file = WriteLevelFile(p);
    // Each tag byte is the field number times 8 plus 2: 0x0a, 0x12, 0x1a, 0x22 and 0x2a for fields
    // 1 to 5. A length byte follows, so the session, which is present but empty, is 0x12 0x00, and
    // each entry of tags gets a field 5 of its own.
    const std::string expected = std::string("VZDL\0", 5) + "\x0a\x01W" +
                                 std::string("\x12\x00", 2) + std::string("\x1a\x00", 2) +
                                 "\x22\x01N" + std::string("\x2a\x00", 2) + "\x2a\x01t";
    EXPECT_EQ(file, expected);

    // A fresh record: only the empty world part.
    EXPECT_EQ(WriteLevelFile(LevelFileParts()), std::string("VZDL\0\x0a\x00", 7));

    // A compressible record: encoding 1 followed by one level-9 zlib stream of the message.
    LevelFileParts big;
    big.world = std::string(10000, 'a');
    const std::string packed = WriteLevelFile(big);
    ASSERT_EQ(packed[4], 1);
    // 0x78 0xda is the zlib header for a 32 KB window and the highest compression setting.
    EXPECT_EQ(static_cast<unsigned char>(packed[5]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(packed[6]), 0xda);
    std::string message;
    std::string body;
    {
        ProtoWriter w(body);
        w.Bytes(1, big.world);
    }
    // Comparing everything after the fifth byte also shows that nothing follows the stream.
    EXPECT_EQ(packed.substr(5), Zlib(body));
}

TEST(LevelFileTest, LargeMessagesAreCompressedAtTheFasterLevel)
{
    // The limit itself still gets level 9; one byte more gets level 4.
    EXPECT_EQ(LevelFileCompressionLevel(kLevelFileBestCompressionBytes), 9);
    EXPECT_EQ(LevelFileCompressionLevel(kLevelFileBestCompressionBytes + 1), 4);
    LevelFileParts big;
    // The world alone passes the limit, so the choice of level does not hang on the few bytes of
    // tag and length around it. The numbers repeat after 977 cells, which keeps the data
    // compressible.
    for (int i = 0; big.world.size() < kLevelFileBestCompressionBytes + 1000; i++)
        big.world += "cell " + std::to_string(i % 977) + ";";
    std::string body;
    {
        ProtoWriter w(body);
        w.Bytes(1, big.world);
    }
    const std::string packed = WriteLevelFile(big);
    ASSERT_EQ(packed[4], 1);
    // The level shows in the stream itself: the second header byte is 0x5e for level 4 and 0xda
    // for level 9, so a file written at the wrong level cannot compare equal.
    EXPECT_EQ(packed.substr(5), Zlib(body, 4));
    LevelFileParts back;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(packed, back, &error)) << error;
    EXPECT_EQ(back.world, big.world);
}

// A record of every part, its world large enough for the faster level and for zlib to take it
// in many steps: the file is one zlib stream of the whole message as the field writer makes it.
TEST(LevelFileTest, EveryPartIsInTheOneStream)
{
    LevelFileParts big;
    for (int i = 0; big.world.size() < kLevelFileBestCompressionBytes + 300000; i++)
        big.world += "row " + std::to_string(i * 7919 % 1013) + ";";
    big.hasSession = true;
    big.session = "session bytes";
    big.hasMarker = true;
    big.name = "Name";
    big.tags = {"one", "", "three"};
    std::string body;
    {
        ProtoWriter w(body);
        w.Bytes(1, big.world);
        w.Bytes(2, big.session);
        w.Bytes(3, std::string_view());
        w.Bytes(4, big.name);
        // One field 5 for each tag, the empty one included, in list order and after the other
        // parts. Another order of fields would give another stream.
        for (std::string const& tag : big.tags) w.Bytes(5, tag);
    }
    const std::string packed = WriteLevelFile(big);
    ASSERT_EQ(packed.substr(0, 5), std::string("VZDL\x01", 5));
    EXPECT_EQ(packed.substr(5), Zlib(body, 4));
}

// Records in an order of their own are read as well: the world after another part, a second
// world part (the last one counts), a world part cut short, parts after the world longer than
// the room a record is read with at first.
TEST(LevelFileTest, PartsInAnyOrder)
{
    std::string const world(200000, 'w');
    struct Case
    {
        char const* name;
        // Writes the case's fields. The lambdas hold world and longSession by reference, so both
        // have to be declared before the table and outlive it.
        std::function<void(ProtoWriter&)> write;
        bool ok;
        std::string world;
        std::string session = "";
    };
    std::string const longSession(150000, 's');
    std::vector<Case> const cases = {
        {"name first",
         [&](ProtoWriter& w) {
             w.Bytes(4, "N");
             w.Bytes(1, world);
         },
         true, world},
        {"two worlds",
         [&](ProtoWriter& w) {
             // The long part comes first on purpose: if the second one did not replace it fully,
             // its 200000 bytes would show in the result.
             w.Bytes(1, world);
             w.Bytes(1, "x");
         },
         true, "x"},
        {"world only", [&](ProtoWriter& w) { w.Bytes(1, world); }, true, world},
        {"empty world",
         [&](ProtoWriter& w) {
             w.Bytes(1, "");
             w.Bytes(4, "N");
         },
         true, ""},
        {"a long part after the world",
         [&](ProtoWriter& w) {
             w.Bytes(1, world);
             w.Bytes(2, longSession);
             w.Bytes(4, "N");
         },
         true, world, longSession},
    };
    for (Case const& c : cases)
    {
        std::string body;
        {
            ProtoWriter w(body);
            c.write(w);
        }
        LevelFileParts parts;
        std::string error;
        EXPECT_EQ(ReadLevelFile(File(1, Zlib(body)), parts, &error), c.ok) << c.name;
        EXPECT_EQ(parts.world, c.world) << c.name;
        EXPECT_EQ(parts.session, c.session) << c.name;
    }
    // A world part that claims more bytes than the record holds is damage.
    std::string cut;
    {
        ProtoWriter w(cut);
        w.Bytes(1, world);
    }
    // The cut is made before compressing, so the zlib stream is intact and the length field still
    // says 200000 while 199990 bytes follow. That is why the message speaks of the file and not of
    // its compressed data.
    cut.resize(cut.size() - 10);
    LevelFileParts parts;
    std::string error;
    EXPECT_FALSE(ReadLevelFile(File(1, Zlib(cut)), parts, &error));
    EXPECT_EQ(error, "the file is damaged");
}

TEST(LevelFileTest, RoundTripsInBothEncodings)
{
    LevelFileParts compressible = SampleParts();
    LevelFileParts incompressible;
    // Too little data for zlib to make it smaller, so the writer keeps this record raw. The loop
    // below relies on having one record of each encoding.
    incompressible.world = "\x01\x02";
    incompressible.hasSession = true;  // present but empty
    incompressible.tags = {"", ""};
    for (LevelFileParts const* p : {&compressible, &incompressible})
    {
        const std::string file = WriteLevelFile(*p);
        EXPECT_EQ(file[4], p == &compressible ? 1 : 0);
        LevelFileParts back;
        std::string message;
        ASSERT_TRUE(ReadLevelFile(file, back, &message));
        ExpectSame(back, *p);

        // The other encoding of the same message reads the same.
        std::string other;
        if (file[4] == 1)
        {
            std::string raw;
            // The five bytes of magic and encoding are not part of the stream. The limit of 1 MiB
            // is far above the roughly 4 KB of this message.
            ASSERT_TRUE(InflateLevelData(file.data() + 5, file.size() - 5, raw, 1 << 20));
            other = File(0, raw);
        }
        else
        {
            // The writer would not choose zlib for a message this short, but the reader has to
            // accept it.
            other = File(1, Zlib(file.substr(5)));
        }
        LevelFileParts again;
        ASSERT_TRUE(ReadLevelFile(other, again, &message));
        ExpectSame(again, *p);
    }
}

TEST(LevelFileTest, ReadingRules)
{
    // Fields of other numbers and wire types are skipped; a repeated part replaces the earlier
    // one; field 5 keeps order and empty entries; marker present with data.
    std::string body;
    {
        // The unknown fields stand between known ones, so a skip that took too many or too few
        // bytes would spoil the parts after it. Field 1 ends as "new", and the three field 5
        // entries stay in order although other fields separate them. The reader keeps the marker's
        // data, unlike the writer.
        ProtoWriter w(body);
        w.Bytes(1, "old");
        w.UInt32(6, 99);
        w.Bytes(5, "a");
        w.Fixed32(7, 1);
        w.Bytes(5, "");
        w.Bytes(1, "new");
        w.Bytes(3, "m");
        w.Bytes(40, "future part");
        w.Bytes(5, "c");
    }
    // 0x49 is 9 * 8 + 1, field 9 with wire type 1, which is always followed by eight bytes.
    body += std::string("\x49\x01\x02\x03\x04\x05\x06\x07\x08", 9);  // field 9, fixed64
    LevelFileParts parts;
    std::string message;
    ASSERT_TRUE(ReadLevelFile(File(0, body), parts, &message));
    EXPECT_EQ(parts.world, "new");
    EXPECT_EQ(parts.tags, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_TRUE(parts.hasMarker);
    EXPECT_EQ(parts.marker, "m");
    EXPECT_FALSE(parts.hasSession);
    EXPECT_TRUE(message.empty());
}

// Five bytes are the least that count: the magic and an encoding byte. The magic alone is refused,
// and so are a null pointer and a negative length, whatever the other argument says.
TEST(LevelFileTest, IsLevelFile)
{
    EXPECT_FALSE(IsLevelFile(nullptr, 10));
    EXPECT_FALSE(IsLevelFile("VZDL", 4));
    EXPECT_TRUE(IsLevelFile("VZDL\0", 5));
    EXPECT_FALSE(IsLevelFile("VZDX\0", 5));
    EXPECT_FALSE(IsLevelFile("VZDL\0", -1));
}

// The values are those of 32-bit FNV-1a: each byte is XORed into the hash, which is then
// multiplied by the prime, and an empty input gives the start value. The last line shows that a
// zero byte counts as data and does not end the input.
TEST(LevelFileTest, ContentHash)
{
    EXPECT_EQ(LevelContentHash(""), 0x811c9dc5u);
    EXPECT_EQ(LevelContentHash("a"), 0xe40c292cu);
    EXPECT_EQ(LevelContentHash("foobar"), 0xbf9cf968u);
    EXPECT_EQ(LevelContentHash(std::string("\0", 1)), 0x050c5d1fu);
}

// The limit is inclusive: 200000 bytes pass with a limit of 200000 and fail with 199999. On
// failure the output is emptied, so no caller sees the part inflated so far.
TEST(LevelFileTest, InflateLimit)
{
    const std::string data(200000, 'z');
    const std::string stream = Zlib(data);
    std::string out;
    EXPECT_TRUE(InflateLevelData(stream.data(), stream.size(), out, data.size()));
    EXPECT_EQ(out, data);
    EXPECT_FALSE(InflateLevelData(stream.data(), stream.size(), out, data.size() - 1));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(InflateLevelData(stream.data(), stream.size(), out, 65536));

    // The empty message inflates with a limit of 0.
    const std::string none = Zlib("");
    EXPECT_TRUE(InflateLevelData(none.data(), none.size(), out, 0));
    EXPECT_TRUE(out.empty());

    // The level file's own limit is the documented constant.
    static_assert(kLevelFileMaxInflatedBytes == size_t(16) << 20);
}

// In-memory files for LoadLevelFile.
enginetest::MemoryPlatformLink gMemory;
// A reference into gMemory, which has to be defined before it in this file so that it is
// constructed first.
std::map<std::string, std::string>& gFiles = gMemory.files;

TEST(LevelFileTest, LoadLevelFile)
{
    // The link is global, so it is removed at the end for the sake of the tests that run after
    // this one.
    InstallEnginePlatformLink(&gMemory);
    gFiles.clear();
    gFiles["sandbox://a.zibble"] = WriteLevelFile(SampleParts());
    gFiles["sandbox://empty.zibble"] = "";
    gFiles["sandbox://bad.zibble"] = "VZDL";

    LevelFileParts parts;
    std::string message;
    EXPECT_TRUE(LoadLevelFile("sandbox://a.zibble", parts, &message));
    ExpectSame(parts, SampleParts());
    EXPECT_TRUE(message.empty());
    EXPECT_FALSE(LoadLevelFile("sandbox://missing.zibble", parts, &message));
    EXPECT_EQ(message, "the file can't be read");
    // Cleared because the next case expects the same text; a leftover from the missing file would
    // hide a message that was never set.
    message.clear();
    EXPECT_FALSE(LoadLevelFile("sandbox://empty.zibble", parts, &message));
    EXPECT_EQ(message, "the file can't be read");
    EXPECT_FALSE(LoadLevelFile("sandbox://bad.zibble", parts, &message));
    EXPECT_EQ(message, "not a .zibble file");
    // A null path gives the same refusal as a missing or an empty file.
    EXPECT_FALSE(LoadLevelFile(nullptr, parts, &message));
    EXPECT_EQ(message, "the file can't be read");
    InstallEnginePlatformLink(nullptr);
}

// Files larger than any level, or that would inflate to more than any level holds, are refused
// as too large; a file right at the limits is read.
TEST(LevelFileTest, TooLargeFilesAreRefusedAsSuch)
{
    // A message of one world part: its tag, a four-byte length and the bytes.
    auto worldMessage = [](size_t size) {
        std::string body;
        ProtoWriter w(body);
        // The five bytes taken off are the tag and the length. A varint takes four bytes for
        // lengths from 2^21 to 2^28 - 1, and 16 MiB - 5 = 16777211 lies within that, so the
        // message comes out at exactly the size asked for.
        w.Bytes(1, std::string(size - 5, '\0'));
        return body;
    };
    const std::string atLimit = File(0, worldMessage(kLevelFileMaxInflatedBytes));
    // The two limits belong together: the largest file is the largest message plus the five bytes
    // of magic and encoding.
    ASSERT_EQ(atLimit.size(), kLevelFileMaxBytes);
    const std::string overLimit = File(0, worldMessage(kLevelFileMaxInflatedBytes + 1));
    LevelFileParts parts;

    struct Case
    {
        char const* name;
        std::string bytes;
        char const* refusal;  // empty when the file is read
    };
    // Both encodings are tried at the limit and one byte past it. The bomb is 64 MiB of zeros that
    // pack into a small file, so only the limit on inflated bytes can stop it. The last case would
    // inflate to an allowed size but breaks off after 100 bytes, and must be reported as damage,
    // not as too large.
    Case const cases[] = {
        {"raw, at the limit", atLimit, ""},
        {"raw, a byte over", overLimit, "the file is too large"},
        {"compressed, inflating to the limit", File(1, Zlib(atLimit.substr(5))), ""},
        {"compressed, inflating a byte over", File(1, Zlib(overLimit.substr(5))),
         "the file is too large"},
        {"a bomb", File(1, Zlib(std::string(size_t(64) << 20, '\0'))), "the file is too large"},
        {"a damaged stream", File(1, Zlib(atLimit.substr(5)).substr(0, 100)),
         "the file's compressed data is damaged"},
    };
    for (Case const& c : cases)
    {
        std::string message;
        EXPECT_EQ(ReadLevelFile(c.bytes, parts, &message), !*c.refusal) << c.name;
        if (*c.refusal) EXPECT_EQ(message, c.refusal) << c.name;
    }

    // Loading measures the file before reading it.
    InstallEnginePlatformLink(&gMemory);
    gFiles.clear();
    gFiles["sandbox://huge.zibble"] = overLimit;
    std::string message;
    EXPECT_FALSE(LoadLevelFile("sandbox://huge.zibble", parts, &message));
    EXPECT_EQ(message, "the file is too large");
    InstallEnginePlatformLink(nullptr);
}

}  // namespace
