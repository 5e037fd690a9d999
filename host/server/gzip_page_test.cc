#include "gzip_page.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

// Inflates one gzip member that must make up the whole text.
std::optional<std::string> gunzip(const std::string& zipped) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zipped.data()));
    z.avail_in = static_cast<uInt>(zipped.size());
    std::string out;
    char piece[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(piece, sizeof piece - z.avail_out);
    }
    bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

std::string randomText(size_t size) {
    std::mt19937 gen(7);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

}  // namespace

TEST(GzipText, GivesOneGzipMemberOfTheSameBytes) {
    std::string page;
    for (int i = 0; i < 5000; ++i) page += "<p class=\"q\">שאלה " + std::to_string(i) + "</p>\n";
    const std::string texts[] = {"", "a", page, randomText(300000)};
    for (const auto& text : texts) {
        for (int level : {1, 6, 9}) {
            auto zipped = gzipText(text, level);
            ASSERT_TRUE(zipped) << text.size() << " bytes at level " << level;
            ASSERT_GE(zipped->size(), 18u);
            // The gzip header: magic, Deflate, no flags (so no name), no time.
            EXPECT_EQ(zipped->substr(0, 8), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8));
            EXPECT_EQ(gunzip(*zipped), text) << text.size() << " bytes at level " << level;
        }
    }
    EXPECT_LT(gzipText(page, 9)->size(), page.size() / 10);
    EXPECT_FALSE(gzipText("a", 42)) << "a level zlib refuses";
}

TEST(GzipPage, MakesTheCopyOnceOnAThreadOfItsOwn) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i % 97) + "\n";
    GzipPage page(text);
    EXPECT_EQ(*page.plain(), text);
    // The first answer that takes gzip gets none and starts nothing; many
    // answers at once after it do not wait for the copy either. Once it is
    // made, every answer gets that one copy.
    EXPECT_FALSE(page.gzipped());
    std::vector<std::thread> askers;
    for (int i = 0; i < 8; ++i) askers.emplace_back([&] { (void)page.gzipped(); });
    for (auto& t : askers) t.join();
    std::shared_ptr<const std::string> zipped;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(zipped = page.gzipped()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(zipped) << "the copy was never made";
    EXPECT_EQ(gunzip(*zipped), text);
    EXPECT_EQ(page.gzipped(), zipped) << "made again";
    EXPECT_EQ(*gzipText(text, GzipPage::level), *zipped);
}
