/*
 * Checks the picture store through its public functions and its two route operations, against real
 * files in a temporary configuration folder. Each test creates a ConfigHome first, so it starts
 * with an empty store and leaves the environment as it was. Expected names are built from a digest
 * computed here, and expected files are read from the folder itself, so the tests do not rest on
 * the store's answers alone.
 */
#include "picture_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "folders.h"
#include "picture.h"
#include "pictures.h"
#include "platform.h"
#include "temp_folder.h"
#include "texts.h"

namespace {

// The configuration folder inside a folder of the test's own, for the life of the object.
class ConfigHome {
public:
    // dir_ is made before this body runs, so its path is ready to be put into the environment.
    ConfigHome() : dir_("pictures_test") {
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) old_ = v;
        ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    // The variable is restored before dir_ is destroyed, as members go only after this body has
    // run.
    ~ConfigHome() {
        if (old_) ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    testutil::TempFolder dir_;
    // Empty when the variable was not set, so that the destructor removes it and does not set it
    // to an empty text.
    std::optional<std::string> old_;
};

// A small two-coloured chequer pattern; each pixel's colour depends on whether x + y is odd.
const std::string png = testutil::makePNG(4, 3, [](int x, int y) { return (x + y) % 2 ? 0xffffffu : 0x2040c0u; });
const std::string jpeg = testutil::makeJPEG();

// The digest in hexadecimal, as the store names a picture.
std::string sha256Hex(std::string_view bytes) {
    // value() throws when hashing fails, which fails the test at this point and not later on a
    // wrong name.
    const auto digest = platform::sha256(bytes).value();
    std::string hex;
    for (std::uint8_t byte : digest) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

std::vector<std::string> stored() {
    auto names = platform::listFolder(configDir() + "/pictures");
    // Sorted because a folder listing has no order to rely on.
    std::ranges::sort(names);
    return names;
}

}  // namespace

TEST(PictureStore, NamesEachPictureByItsContentOnce) {
    ConfigHome home;
    auto first = putPicture(testutil::pngAddress(png));
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(*first, "pictures/" + sha256Hex(png) + ".png");
    EXPECT_EQ(platform::readFile(configDir() + "/" + *first)->bytes, png);
    // A failed put becomes an empty text, which cannot equal the first name.
    EXPECT_EQ(putPicture(testutil::pngAddress(png)).value_or(""), *first) << "the same picture, the same name";
    auto second = putPicture(testutil::jpegAddress(jpeg));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, "pictures/" + sha256Hex(jpeg) + ".jpg");
    // Drops the nine characters of "pictures/", since the folder listing gives bare file names.
    // Three puts are expected to leave two files.
    std::vector<std::string> expected{first->substr(9), second->substr(9)};
    std::ranges::sort(expected);
    EXPECT_EQ(stored(), expected) << "one file each";
    EXPECT_EQ(storedPicture(*first), testutil::pngAddress(png));
    EXPECT_EQ(storedPicture(*second), testutil::jpegAddress(jpeg));
}

TEST(PictureStore, RefusesWhatIsNoPicture) {
    ConfigHome home;
    // These cover a kind that is not supported, a plain web address, PNG bytes declared as JPEG, a
    // PNG address around bytes that are no picture, and an empty text.
    for (const std::string& address : {std::string("data:image/svg+xml;base64,PHN2Zy8+"), std::string("https://example.com/a.png"),
                                       testutil::jpegAddress(png), testutil::pngAddress("garbage"), std::string("")}) {
        auto put = putPicture(address);
        ASSERT_FALSE(put) << address;
        EXPECT_EQ(put.error().text, texts::badPicture);
    }
    EXPECT_TRUE(stored().empty()) << "nothing written";
}

TEST(PictureStore, ReadsOnlyNamesOfTheStoreAndPicturesThatStillReadAsSuch) {
    ConfigHome home;
    const std::string name = *putPicture(testutil::pngAddress(png));
    const std::string digest = name.substr(9, 64);
    // Each refused name breaks the form in one way: another extension, 63 digits, capital digits,
    // a capital in the folder, a leading slash or no folder. The one with "../" has the full
    // length, 3 + 61 = 64 characters where the digits belong, so only the digit check can refuse
    // it.
    const std::vector<std::pair<std::string, bool>> names = {
        {name, true},
        {"pictures/" + digest + ".jpg", true},  // a name of the right form (no file: read as missing)
        {"pictures/" + digest + ".gif", false},
        {"pictures/" + digest.substr(1) + ".png", false},
        {"pictures/" + std::string(64, 'A') + ".png", false},
        {"Pictures/" + digest + ".png", false},
        {"pictures/../" + std::string(61, 'a') + ".png", false},
        {"/pictures/" + digest + ".png", false},
        {digest + ".png", false},
    };
    for (const auto& [n, valid] : names) EXPECT_EQ(isPictureName(n), valid) << n;
    EXPECT_FALSE(storedPicture("pictures/" + digest + ".jpg")) << "missing";
    // A PNG that was damaged on the disk, and one whose name says JPEG.
    ASSERT_TRUE(platform::writeFile(configDir() + "/" + name, "not a picture any more"));
    EXPECT_FALSE(storedPicture(name));
    // The bytes are a good PNG this time, so only the extension can be the reason for refusal.
    ASSERT_TRUE(platform::writeFile(configDir() + "/pictures/" + digest + ".jpg", png));
    EXPECT_FALSE(storedPicture("pictures/" + digest + ".jpg"));
}

TEST(PictureStore, Routes) {
    ConfigHome home;
    auto put = apiPicture(R"({"data":")" + testutil::jpegAddress(jpeg) + R"("})");
    ASSERT_TRUE(put);
    // The first star opens the result, the second the optional JSON inside it.
    const std::string name = (**put)["name"].get<std::string>();
    // "AAAA" is valid base64 for three zero bytes, so the refusal comes from the content and not
    // from the encoding.
    auto bad = apiPicture(R"({"data":"data:image/png;base64,AAAA"})");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text, texts::badPicture);
    // Valid JSON, but a list where a record is needed.
    EXPECT_FALSE(apiPicture("[]"));
    // A name of the right form with no file behind it. The request below also holds the stored
    // name twice and "x", which is no name at all; only the stored one is expected in the table,
    // once.
    const std::string other = "pictures/" + std::string(64, '0') + ".png";
    auto got = apiPictures(R"({"names":[")" + other + R"(",")" + name + R"(",")" + name + R"(","x"]})");
    ASSERT_TRUE(got);
    EXPECT_EQ(jsontext::write(**got), R"({")" + name + R"(":")" + testutil::jpegAddress(jpeg) + R"("})");
    EXPECT_EQ(jsontext::write(**apiPictures(R"({"names":[]})")), "{}");
    EXPECT_FALSE(apiPictures(R"({"names":"x"})"));
}

TEST(PictureStore, TakesAPicturesBytesAsItsDataAddressAndNothingElse) {
    ConfigHome home;
    // The bytes posted as they are name the picture as its data address does.
    auto byAddress = apiPicture(R"({"data":")" + testutil::jpegAddress(jpeg) + R"("})");
    // A JPEG starts with 0xff, which sends the body to the raw bytes path and not to the record
    // decoder.
    auto byBytes = apiPicture(jpeg);
    ASSERT_TRUE(byAddress);
    ASSERT_TRUE(byBytes);
    EXPECT_EQ(*byBytes, *byAddress);
    auto png1 = apiPicture(png);
    ASSERT_TRUE(png1);
    EXPECT_EQ((**png1)["name"].get<std::string>(), "pictures/" + sha256Hex(png) + ".png");
    // The JPEG was posted twice in different forms and still takes one file, beside the PNG.
    EXPECT_EQ(stored().size(), 2u);
    // A body that starts as a picture and is none, or one over the limit, is refused.
    std::string big = jpeg;
    // Keeps the JPEG's beginning and pads it with zeros to one byte over the limit. The first two
    // bodies of the loop carry only the opening bytes of a picture, enough to choose the raw path
    // but not to pass as one.
    big.resize(pictureMaxBytes + 1, '\0');
    for (const std::string& body : {std::string("\x89PNG garbage"), std::string("\xff\xd8\xff"), big}) {
        auto put = apiPicture(body);
        ASSERT_FALSE(put);
        EXPECT_EQ(put.error().text, texts::badPicture);
    }
    EXPECT_EQ(stored().size(), 2u) << "nothing more written";
}
