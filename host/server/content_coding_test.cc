#include "content_coding.h"

#include <gtest/gtest.h>

TEST(AcceptsGzip, ReadsTheListItsTokensAndWeights) {
    struct Case {
        const char* header;
        bool gzip;
    };
    const Case cases[] = {
        // What browsers send, and the empty or missing header.
        {"gzip, deflate, br, zstd", true},
        {"gzip, deflate", true},
        {"", false},
        {"identity", false},
        {"br, deflate", false},
        // Tokens without regard to case, white space around members, empty members.
        {"GZIP", true},
        {"GZip;Q=1", true},
        {" \tgzip \t", true},
        {",,br ,, gzip ,", true},
        {"x-gzip", true},
        {"X-GZIP;q=0.1", true},
        // A coding named like gzip is not gzip.
        {"gzipped", false},
        {"gzip2, br", false},
        {"agzip", false},
        {"gz", false},
        // Weights: zero refuses in every spelling, anything above takes.
        {"gzip;q=0", false},
        {"gzip;q=0.", false},
        {"gzip;q=0.000", false},
        {"gzip; q=0", false},
        {"gzip ;q=0.0", false},
        {"gzip;q=0.001", true},
        {"gzip;q=0.5", true},
        {"gzip;q=1", true},
        {"gzip;q=1.", true},
        {"gzip;q=1.000", true},
        // Malformed weights and other parameters take nothing.
        {"gzip;q=1.001", false},
        {"gzip;q=2", false},
        {"gzip;q=0.0001", false},
        {"gzip;q=-1", false},
        {"gzip;q=", false},
        {"gzip;q", false},
        {"gzip;", false},
        {"gzip;q=.5", false},
        {"gzip;q=0.5x", false},
        {"gzip;level=9", false},
        {"gzip;q=1;x=y", false},
        // "*" counts for gzip when gzip is not named; a named gzip decides.
        {"*", true},
        {"br, *;q=0.1", true},
        {"*;q=0", false},
        {"gzip;q=0, *", false},
        {"*, gzip;q=0", false},
        {"*;q=0, gzip", true},
        {"identity;q=0, *", true},
        {"*/*", false},
        // A coding named twice: the first decides.
        {"gzip;q=0, gzip", false},
        {"gzip, gzip;q=0", true},
        {"x-gzip;q=0, gzip", false},
    };
    for (const auto& c : cases) EXPECT_EQ(acceptsGzip(c.header), c.gzip) << '"' << c.header << '"';
}
