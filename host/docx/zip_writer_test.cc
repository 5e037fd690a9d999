/*
 * Tests ZipWriter by building archives in memory and reading them back with readZip, which exposes
 * the header fields as well as the data. The cases cover a round trip across levels and
 * strategies, an archive with no entries, failures that spoil a writer for good, and the limit on
 * the number of entries.
 */
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "zip_reader.h"

namespace {

using testutil::readZip;

// The standard fixes the output of mt19937 for a given seed, so each run tests the same bytes.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(ZipWriter, EntriesComeBackInOrderWithExactHeaderFields) {
    struct Case {
        std::string name;
        std::string data;
        int level;
        int strategy = ZipWriter::defaultStrategy;
    };
    // About 7 MB of markup: 33 fixed characters and one or two digits, 200000 times.
    std::string repetitive;
    for (int i = 0; i < 200000; ++i) repetitive += "<w:p><w:r><w:t>" + std::to_string(i % 97) + "</w:t></w:r></w:p>";
    // The size checks at the end pick entries 3, 4 and 6 by position, so a case inserted before
    // them shifts those indexes.
    const std::vector<Case> cases = {
        {"empty.txt", "", ZipWriter::defaultLevel},
        {"[Content_Types].xml", "<Types/>", ZipWriter::defaultLevel},
        {"word/_rels/document.xml.rels", "one byte short of a line\n", ZipWriter::defaultLevel},
        {"word/document.xml", repetitive, ZipWriter::defaultLevel},
        {"word/media/pic1.png", randomBytes(300000, 1), ZipWriter::fastLevel},  // incompressible, several zlib blocks
        {"word/media/pic2.jpg", randomBytes(200000, 2), ZipWriter::fastLevel, ZipWriter::huffmanOnly},
        {"huffman.xml", repetitive.substr(0, 100000), ZipWriter::fastLevel, ZipWriter::huffmanOnly},
        {"deep/a/b/c/d.bin", std::string(1, '\0'), 9},
        {"stored.txt", "level 0: stored blocks inside Deflate", 0},
    };
    ZipWriter zip;
    // One writer takes all cases, so the changes of level and strategy between neighbours also
    // exercise the switching of the reused stream.
    for (const auto& c : cases) ASSERT_TRUE(zip.add(c.name, c.data, c.level, c.strategy)) << c.name;
    auto bytes = zip.finish();
    ASSERT_TRUE(bytes);
    auto entries = readZip(*bytes);
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& e = (*entries)[i];
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(e.name, cases[i].name);
        EXPECT_EQ(e.data, cases[i].data);
        // Holds even for the empty entry and for level 0, whose stored blocks still sit inside a
        // Deflate stream.
        EXPECT_EQ(e.method, 8);
        EXPECT_EQ(e.flags, 0);
        EXPECT_EQ(e.time, 0);
        EXPECT_EQ(e.date, 0);
        EXPECT_EQ(e.needed, 20);
        EXPECT_EQ(e.madeBy, 20);
        EXPECT_EQ(e.extraLength, 0);
        EXPECT_EQ(e.localExtraLength, 0);
        EXPECT_EQ(e.commentLength, 0);
        EXPECT_EQ(e.disk, 0);
        EXPECT_EQ(e.internalAttributes, 0);
        EXPECT_EQ(e.externalAttributes, 0u);
        EXPECT_FALSE(e.name.ends_with("/"));
    }
    // Deflate really compresses text, and costs little on random bytes.
    EXPECT_LT((*entries)[3].packedSize, repetitive.size() / 10);
    // The allowance is one percent: 300000 random bytes must pack into fewer than 303000.
    EXPECT_LT((*entries)[4].packedSize, 300000u + 300000u / 100);
    // The input is 100000 bytes long, so the packed size must stay below 75000.
    EXPECT_LT((*entries)[6].packedSize, 100000u * 3 / 4);  // Huffman coding alone still packs text
}

TEST(ZipWriter, EmptyArchiveIsOnlyTheEndRecord) {
    ZipWriter zip;
    auto bytes = zip.finish();
    ASSERT_TRUE(bytes);
    // Four signature bytes and 18 zero bytes: the counts, the directory's size and offset and the
    // comment length are all 0.
    EXPECT_EQ(*bytes, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    auto entries = readZip(*bytes);
    ASSERT_TRUE(entries) << entries.error();
    EXPECT_TRUE(entries->empty());
}

TEST(ZipWriter, AFailedAddSpoilsTheArchive) {
    struct Case {
        const char* what;
        std::string name;
        int level;
        int strategy = ZipWriter::defaultStrategy;
    };
    // The long name is one byte over the 65535 that the 16-bit length field can hold.
    const std::vector<Case> cases = {
        {"empty name", "", ZipWriter::defaultLevel},
        {"name longer than 65535 bytes", std::string(65536, 'a'), ZipWriter::defaultLevel},
        {"level zlib refuses", "a.txt", 42},
        {"strategy zlib refuses", "a.txt", ZipWriter::defaultLevel, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipWriter zip;
        // A good entry comes first, so the failure hits an archive with content, and the refused
        // level and strategy reach a stream that is already set up.
        ASSERT_TRUE(zip.add("first.txt", "fine"));
        auto st = zip.add(c.name, "data", c.level, c.strategy);
        ASSERT_FALSE(st);
        EXPECT_FALSE(st.error().detail.empty());
        // This entry is valid in itself; it fails only because of the one before.
        EXPECT_FALSE(zip.add("after.txt", "data"));
        EXPECT_FALSE(zip.finish());
    }
}

TEST(ZipWriter, EntryCountLimit) {
    ZipWriter zip;
    // i runs from 0 to 65533, which makes 65534 entries, exactly the limit. The add after the loop
    // is the first one over it.
    for (int i = 0; i < 0xFFFE; ++i) {
        // Appended, not "f" + std::to_string(i): g++ 12 at -O3 reports a false
        // -Wrestrict inside the standard library for a literal + a temporary.
        std::string name = "f";
        name += std::to_string(i);
        ASSERT_TRUE(zip.add(name, "")) << i;
    }
    EXPECT_FALSE(zip.add("one too many", ""));
}

}  // namespace
