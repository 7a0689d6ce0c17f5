/*
 * Pins the protobuf encoding byte for byte in the writer, then checks that the reader takes the
 * same encodings back and refuses broken ones. The writer tests run small lambdas against a string
 * and compare its bytes as hex; nested writers share their parent's string, so the order in which
 * they close, roll back or go out of scope decides what is left there. The reader tests follow one
 * cycle: Next moves to a field, then a getter takes its value or the value is skipped. Malformed
 * input has to surface as ProtoError.
 */
#include "levels/proto_wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Bytes come out as lower-case pairs with a space between, so 0x96 gives "96". The loop variable
// is unsigned because a signed char above 0x7f would shift to a negative index into the digits.
std::string Hex(std::string const& s)
{
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s)
    {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Appends one char at a time, so zero bytes stay in the string, where a plain literal would end at
// the first one.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// Every field of a message, decoded by its wire type; throws on malformed data.
int CountFields(std::string const& data)
{
    ProtoReader r(data);
    int n = 0;
    while (r.Next())
    {
        r.Skip();
        ++n;
    }
    return n;
}

TEST(ProtoWriterTest, FieldEncodings)
{
    struct Case
    {
        char const* name;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*write)(ProtoWriter&);
        char const* hex;
    };
    // A key is the field number shifted left three, plus the wire type: field 1 as a varint is 08,
    // and field 16 gives 128, which needs the two bytes 80 01. The value 150 splits into seven-bit
    // groups 0x16 and 1, low group first with the continuation bit set, hence 96 01.
    static Case const cases[] = {
        {"int32 small", [](ProtoWriter& w) { w.Int32(1, 150); }, "08 96 01"},
        {"int32 negative sign-extended", [](ProtoWriter& w) { w.Int32(1, -1); },
         "08 ff ff ff ff ff ff ff ff ff 01"},
        {"uint32 of a negative int", [](ProtoWriter& w) { w.UInt32(1, 0xffffffffu); },
         "08 ff ff ff ff 0f"},
        {"two-byte key for field 16", [](ProtoWriter& w) { w.UInt32(16, 1); }, "80 01 01"},
        {"bool", [](ProtoWriter& w) { w.Bool(3, true); }, "18 01"},
        {"float", [](ProtoWriter& w) { w.Float(2, 1.5f); }, "15 00 00 c0 3f"},
        {"negative zero float is written", [](ProtoWriter& w) { w.Float(2, -0.0f); },
         "15 00 00 00 80"},
        {"fixed32", [](ProtoWriter& w) { w.Fixed32(3, 0x01020304u); }, "1d 04 03 02 01"},
        {"bytes", [](ProtoWriter& w) { w.Bytes(4, "ab"); }, "22 02 61 62"},
        {"empty bytes", [](ProtoWriter& w) { w.Bytes(4, ""); }, "22 00"},
        {"packed",
         [](ProtoWriter& w) {
             // 300 becomes ac 02, so the three values fill four bytes, and the zero inside the run
             // is kept.
             w.PackedUInt32(2, std::vector<uint32_t>{1, 300, 0});
         },
         "12 04 01 ac 02 00"},
        {"empty packed is left out",
         [](ProtoWriter& w) { w.PackedUInt32(2, std::vector<uint32_t>{}); }, ""},
        {"nested submessage",
         [](ProtoWriter& w) {
             ProtoWriter sub(w, 6);
             sub.Int32(1, 3);
         },
         "32 02 08 03"},
        {"empty submessage taken back",
         [](ProtoWriter& w) {
             // The nested writer gets no fields, so when it goes out of scope its key and length
             // must vanish too, leaving just the parent's 08 01.
             w.Int32(1, 1);
             ProtoWriter sub(w, 6);
         },
         "08 01"},
        {"empty submessage kept on request", [](ProtoWriter& w) { ProtoWriter sub(w, 21, true); },
         "aa 01 00"},
        {"rolled back submessage",
         [](ProtoWriter& w) {
             ProtoWriter sub(w, 6);
             sub.Int32(1, 3);
             // After the rollback the parent writes while sub is still in scope, so sub's
             // destructor must not touch the bytes that follow.
             sub.Rollback();
             w.Int32(2, 4);
         },
         "10 04"},
        {"closed early, then the parent goes on",
         [](ProtoWriter& w) {
             ProtoWriter sub(w, 6);
             sub.Int32(1, 3);
             // Closing settles the length at 02 before the parent adds 10 04; otherwise sub would
             // still be open while its parent writes.
             sub.Close();
             w.Int32(2, 4);
         },
         "32 02 08 03 10 04"},
        {"two levels, inner empty",
         [](ProtoWriter& w) {
             ProtoWriter outer(w, 7);
             {
                 // The braces end inner before outer writes again. Taking inner back must leave
                 // outer usable, so its payload is the two bytes 10 05.
                 ProtoWriter inner(outer, 1);
             }
             outer.UInt32(2, 5);
         },
         "3a 02 10 05"},
    };
    for (Case const& c : cases)
    {
        std::string out;
        {
            // The writer lives in its own block, so the comparison sees the string after its
            // destructor has run.
            ProtoWriter w(out);
            c.write(w);
        }
        EXPECT_EQ(Hex(out), c.hex) << c.name;
    }
}

TEST(ProtoWriterTest, AppendsAfterExistingBytesAndCountsItsOwn)
{
    std::string out = "xy";
    ProtoWriter w(out);
    w.Bytes(1, "abc");
    // One key byte, one length byte and three of payload make 5; the "xy" already in the string is
    // not counted.
    EXPECT_EQ(w.Size(), 5u);
    EXPECT_EQ(out.substr(0, 2), "xy");
    ProtoWriter sub(w, 2);
    // A nested writer counts its own content, not the key and length that introduce it.
    EXPECT_EQ(sub.Size(), 0u);
    sub.Int32(1, 1);
    EXPECT_EQ(sub.Size(), 2u);
}

TEST(ProtoReaderTest, ValuesReadBack)
{
    std::string data;
    {
        // The block ends both writers before the reader looks at the data; sub, declared last, is
        // destroyed first.
        ProtoWriter w(data);
        w.Int32(1, -7);
        w.UInt32(2, 0xfffffff9u);
        w.Float(3, -2.25f);
        w.Fixed32(4, 0xdeadbeefu);
        // The explicit length keeps the zero byte and the b after it.
        w.Bytes(5, std::string("a\0b", 3));
        w.PackedUInt32(6, std::vector<uint32_t>{5, 70000});
        // Field 6 appears again as a plain varint, after the packed run.
        w.UInt32(6, 9);
        w.Bool(7, true);
        ProtoWriter sub(w, 8);
        sub.Int32(1, 42);
    }
    ProtoReader r(data);
    std::vector<uint32_t> packed;
    int seen = 0;
    while (r.Next())
    {
        ++seen;
        switch (r.Field())
        {
        case 1:
            EXPECT_EQ(r.WireType(), 0);
            EXPECT_EQ(r.Int32(), -7);
            break;
        case 2:
            // The unsigned form reads back as the same int.
            EXPECT_EQ(r.Int32(), -7);
            break;
        case 3:
            EXPECT_EQ(r.WireType(), 5);
            EXPECT_EQ(r.Float(), -2.25f);
            break;
        case 4: EXPECT_EQ(r.Fixed32(), 0xdeadbeefu); break;
        case 5: EXPECT_EQ(r.Bytes(), std::string_view("a\0b", 3)); break;
        // Takes both encodings and appends, so the run 5, 70000 and the single 9 end up in one
        // list.
        case 6: r.AppendUInt32s(packed); break;
        case 7: EXPECT_TRUE(r.Bool()); break;
        case 8:
        {
            ProtoReader sub = r.Message();
            ASSERT_TRUE(sub.Next());
            EXPECT_EQ(sub.Field(), 1);
            EXPECT_EQ(sub.Int32(), 42);
            EXPECT_FALSE(sub.Next());
            break;
        }
        }
    }
    // Eight field numbers, with field 6 occurring twice.
    EXPECT_EQ(seen, 9);
    EXPECT_EQ(packed, (std::vector<uint32_t>{5, 70000, 9}));
}

TEST(ProtoReaderTest, DecodingRules)
{
    // A long zero is false; a 10-byte varint keeps its low 32 bits.
    std::string const longVarints =
        Bytes({0x08, 0x80, 0x00, 0x10, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});
    ProtoReader a(longVarints);
    ASSERT_TRUE(a.Next());
    EXPECT_FALSE(a.Bool());
    ASSERT_TRUE(a.Next());
    EXPECT_EQ(a.Int32(), -2);
    EXPECT_FALSE(a.Next());

    // A value not taken is skipped by its wire type, fixed64 included.
    std::string const skipped = Bytes({0x09, 1, 2, 3, 4, 5, 6, 7, 8, 0x12, 0x01, 0x7f, 0x18, 0x05});
    // Key 09 is field 1 with eight bytes of fixed64, 12 01 7f is field 2 with a one-byte payload,
    // and 18 05 is field 3. The count is 3 only if each skip has the right length.
    ProtoReader b(skipped);
    int fields = 0;
    while (b.Next()) ++fields;
    EXPECT_EQ(fields, 3);

    // Wire types are not compared: an int read from a length-delimited field takes its length,
    // and the payload then reads as the following fields.
    std::string const mixed = Bytes({0x0a, 0x02, 0x10, 0x07});
    ProtoReader c(mixed);
    ASSERT_TRUE(c.Next());
    EXPECT_EQ(c.Int32(), 2);
    ASSERT_TRUE(c.Next());
    EXPECT_EQ(c.Field(), 2);
    EXPECT_EQ(c.Int32(), 7);

    // A getter without a current field is refused.
    std::string const one = Bytes({0x08, 0x01});
    ProtoReader d(one);
    EXPECT_THROW(d.Int32(), ProtoError);
    ASSERT_TRUE(d.Next());
    EXPECT_EQ(d.Int32(), 1);
    // A value can be taken once; the second getter needs another Next.
    EXPECT_THROW(d.Int32(), ProtoError);

    // A default-constructed reader acts as an empty message.
    ProtoReader empty;
    EXPECT_FALSE(empty.Next());
}

TEST(ProtoReaderTest, MalformedDataIsRefused)
{
    struct Case
    {
        char const* name;
        std::string data;
    };
    Case const cases[] = {
        {"key cut short", Bytes({0x80})},
        {"varint value cut short", Bytes({0x08, 0x96})},
        {"varint value missing", Bytes({0x08})},
        {"varint of 11 bytes",
         Bytes({0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01})},
        {"length past the end", Bytes({0x0a, 0x03, 0x61, 0x62})},
        {"fixed32 cut short", Bytes({0x0d, 0x01, 0x02, 0x03})},
        {"fixed64 cut short", Bytes({0x09, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07})},
        {"field number 0", Bytes({0x00, 0x01})},
        {"field number 19000", Bytes({0xc0, 0xa3, 0x09, 0x01})},
        {"field number 19999", Bytes({0xf8, 0xe1, 0x09, 0x01})},
        {"wire type 3", Bytes({0x0b})},
        {"wire type 4", Bytes({0x0c})},
        {"wire type 6", Bytes({0x0e, 0x00})},
        {"wire type 7", Bytes({0x0f, 0x00})},
        {"packed run cut inside a varint", Bytes({0x0a, 0x02, 0x01, 0x80})},
    };
    // The packed row needs its run decoded: its length of 2 fits the data, and the fault is the
    // continuation bit on the last byte, which skipping by length would pass over.
    for (Case const& c : cases)
    {
        // Length-delimited fields are read as packed runs, the others skipped.
        EXPECT_THROW(
            {
                ProtoReader r(c.data);
                std::vector<uint32_t> v;
                while (r.Next())
                    if (r.WireType() == 2) r.AppendUInt32s(v);
            },
            ProtoError)
            << c.name;
    }
    // Just outside the reserved range is fine.
    EXPECT_EQ(CountFields(Bytes({0xb8, 0xa3, 0x09, 0x01})), 1);  // field 18999
    // 20000 shifted left three is 160000, whose seven-bit groups 00, 62 and 09 (hex) give the key
    // 80 e2 09.
    EXPECT_EQ(CountFields(Bytes({0x80, 0xe2, 0x09, 0x01})), 1);  // field 20000
}

}  // namespace
