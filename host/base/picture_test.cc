/*
 * Tests the header readers, base64 and data addresses on a small PNG and a small JPEG made by
 * helpers. Many cases are those bytes altered: segments put in after the JPEG's first two bytes,
 * or header bytes overwritten at their known offsets. The longest side and the largest size are
 * each tried at the limit and one past it.
 */
#include "picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"

namespace {

const std::string png = testutil::makePNG(3, 2, [](int x, int y) { return x == y ? 0xff0000u : 0x00ff00u; });
const std::string jpeg = testutil::makeJPEG();

// A JPEG's bytes with segments put before its frame.
std::string jpegWith(std::string_view before) { return "\xFF\xD8" + std::string(before) + jpeg.substr(2); }

// The JPEG made exactly `n` bytes long by comment segments before its frame.
std::string jpegOfSize(std::size_t n) {
    std::string comments;
    // n must be the size of jpeg itself or at least four more, since a comment segment is never
    // shorter than its marker and length.
    std::size_t left = n - jpeg.size();
    while (left > 0) {
        // Two marker bytes, then at most 65535, the largest length that two bytes can hold.
        std::size_t segment = std::min<std::size_t>(left, 2 + 65535);
        // A rest of 1 to 3 bytes could not form a segment. With 65539 left, 65537 would leave 2,
        // so 65533 is taken and 6 remain.
        if (left - segment != 0 && left - segment < 4) segment -= 4;  // room for a last one
        // The length field counts itself but not the marker, hence two less here and two less
        // again for the text.
        const std::size_t length = segment - 2;
        comments += "\xFF\xFE";
        comments += static_cast<char>(length >> 8);
        comments += static_cast<char>(length & 0xff);
        comments += std::string(length - 2, 'c');
        left -= segment;
    }
    return jpegWith(comments);
}

}  // namespace

TEST(Picture, HeadersThatReadAsPictures) {
    auto p = pictureInfo(png);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind, PictureKind::PNG);
    EXPECT_EQ(p->width, 3u);
    EXPECT_EQ(p->height, 2u);
    auto j = pictureInfo(jpeg);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->kind, PictureKind::JPEG);
    EXPECT_EQ(j->width, 16u);
    EXPECT_EQ(j->height, 8u);
    // An application segment (as EXIF is), fill bytes and a restart marker before the frame.
    auto withExif = pictureInfo(jpegWith(std::string("\xFF\xE1\x00\x06" "Exif", 8) + "\xFF\xFF\xD0"));
    // Length 6 is the field's own two bytes plus the four of Exif. The walk then passes the fill
    // byte and 0xD0, which has no length, and reaches the frame.
    ASSERT_TRUE(withExif);
    EXPECT_EQ(withExif->width, 16u);
    // A progressive frame (SOF2) counts as well.
    std::string progressive = jpeg;
    // Only the marker's second byte changes; the fields behind it keep their layout.
    progressive[progressive.find("\xFF\xC0")+ 1] = '\xC2';
    EXPECT_TRUE(pictureInfo(progressive));
    // A PNG of the longest side, and one over it.
    EXPECT_TRUE(pictureInfo(testutil::makePNG(pictureMaxSide, 1, [](int, int) { return 0u; })));
    EXPECT_FALSE(pictureInfo(testutil::makePNG(pictureMaxSide + 1, 1, [](int, int) { return 0u; })));
}

TEST(Picture, HeadersThatDoNot) {
    std::string crc = png;
    crc[29] ^= 1;  // the IHDR's CRC
    std::string depth = png;
    depth[24] = 3;  // three bits per sample
    std::string wide = png;
    wide[16] = 1;  // width 2^24 + 3
    std::string zero = png;
    zero[20] = zero[21] = zero[22] = zero[23] = 0;  // height 0
    std::string frameless = jpeg.substr(0, jpeg.find("\xFF\xC0"));
    // The marker itself is what gets refused; its length of 2 is well formed.
    std::string scanFirst = jpegWith(std::string("\xFF\xDA\x00\x02", 4));
    std::string noMarker = jpegWith("x");
    std::string zeroHeight = jpeg;
    // Marker 2, length 2 and precision 1 put the height at 5 and 6, counted from the 0xFF.
    zeroHeight[jpeg.find("\xFF\xC0") + 5] = 0;
    zeroHeight[jpeg.find("\xFF\xC0") + 6] = 0;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nothing", ""},
        {"the PNG signature alone", png.substr(0, 8)},
        {"a PNG cut inside IHDR", png.substr(0, 20)},
        {"a PNG whose IHDR CRC fails", crc},
        {"a bit depth PNG has not", depth},
        {"a side over the longest", wide},
        {"a side of 0", zero},
        {"a JPEG without a frame", frameless},
        {"a scan before the frame", scanFirst},
        {"a byte where a marker belongs", noMarker},
        {"a frame of height 0", zeroHeight},
        {"SVG", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
        {"GIF", "GIF89a\x01\x00\x01\x00"},
        {"a JPEG's first two bytes", "\xFF\xD8"},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(pictureInfo(bytes)) << what;
}

TEST(Picture, Base64BothWays) {
    for (std::string_view s : {"", "a", "ab", "abc", "abcd", "\xFF\xFE\x00\x01"}) {
        auto back = decodeBase64(encodeBase64(s));
        ASSERT_TRUE(back) << s;
        EXPECT_EQ(*back, s);
    }
    EXPECT_EQ(encodeBase64("Ma"), "TWE=");
    EXPECT_EQ(encodeBase64("M"), "TQ==");
    // In turn: three characters, one outside the alphabet, the URL-safe alphabet, padding in the
    // middle, three "=", and lengths of 9 and 5.
    for (std::string_view bad : {"QUJ", "QU!D", "-_-_", "QQ==QUJD", "Q===", "QUJD QUJD", "QUJD\n"})
        EXPECT_FALSE(decodeBase64(bad)) << bad;
}

TEST(Picture, DataAddresses) {
    const std::string pngAddress = testutil::pngAddress(png), jpegAddress = testutil::jpegAddress(jpeg);
    auto p = pictureFromAddress(pngAddress);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->bytes, png);
    EXPECT_EQ(pictureAddress(PictureKind::PNG, p->bytes), pngAddress);
    EXPECT_TRUE(pictureFromAddress(jpegAddress));
    // A picture of the largest size, and one byte over it.
    EXPECT_TRUE(pictureFromAddress(pictureAddress(PictureKind::JPEG, jpegOfSize(pictureMaxBytes))));
    // 4194305 bytes also encode to 1398102 groups, so the check before decoding lets this one
    // through and the exact comparison after it refuses.
    EXPECT_FALSE(pictureFromAddress(pictureAddress(PictureKind::JPEG, jpegOfSize(pictureMaxBytes + 1))));
    // A swapped kind passes the prefix and base64 steps and fails on the header. The prefix is
    // compared with its case, so image/PNG is refused at once.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"a PNG's bytes called JPEG", testutil::jpegAddress(png)},
        {"a JPEG's bytes called PNG", testutil::pngAddress(jpeg)},
        {"GIF", "data:image/gif;base64,R0lGODlhAQABAAAAACw="},
        {"SVG", "data:image/svg+xml;base64," + encodeBase64("<svg/>")},
        {"a remote address", "https://example.com/a.png"},
        {"garbage after the type", "data:image/png;base64,@@@@"},
        {"no base64 marker", "data:image/png," + encodeBase64(png)},
        {"capital type", "data:image/PNG;base64," + encodeBase64(png)},
        {"bytes that are no picture", testutil::pngAddress("not a picture")},
    };
    for (const auto& [what, address] : refused) EXPECT_FALSE(pictureFromAddress(address)) << what;
}
