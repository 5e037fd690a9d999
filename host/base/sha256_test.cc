#include "sha256.h"

#include <gtest/gtest.h>

#include <string>

TEST(SHA256, KnownDigests) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(sha256Hex(c.text), c.digest) << c.text.size() << " bytes";
    // Every length around the block's edges gives a digest of its own.
    std::string last;
    for (std::size_t n = 50; n < 140; ++n) {
        const std::string d = sha256Hex(std::string(n, 'x'));
        EXPECT_EQ(d.size(), 64u);
        EXPECT_NE(d, last) << n;
        last = d;
    }
}
