// Times the Word file writer: the print kit of a full quiz (6 categories of 10
// questions, 8 teams, all five kit parts) and a 40 MiB model full of pictures.
// Prints the median and the slowest of several runs of each step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "docx.h"
#include "kit_sample.h"
#include "pictures.h"

namespace {

struct Figures {
    double median, slowest;
};

Figures timeIt(int runs, const std::function<void()>& step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// targetMs 0: no target.
void print(const char* what, Figures f, double targetMs) {
    std::printf("%-36s median %8.2f ms   slowest %8.2f ms", what, f.median, f.slowest);
    if (targetMs > 0) std::printf("   target %5.0f ms%s", targetMs, f.median > targetMs ? "  OVER" : "");
    std::printf("\n");
}

}  // namespace

int main() {
    // The full-quiz kit, as the editor sends it.
    const std::string kitText = kitsample::kitModel(6, 10, 8).dump();
    Doc kit;
    const Figures decodeKit = timeIt(50, [&] { kit = *decodeDoc(nlohmann::json::parse(kitText)); });
    std::size_t kitBytes = 0;
    const Figures makeKit = timeIt(50, [&] {
        auto bytes = makeDocx(kit.title, kit.credit, kit.blocks);
        if (!bytes) std::abort();
        kitBytes = bytes->size();
    });
    std::printf("kit model: %zu blocks, %.1f KiB of JSON -> %.1f KiB .docx\n", kit.blocks.size(),
                kitText.size() / 1024.0, kitBytes / 1024.0);
    print("kit: parse JSON + decodeDoc", decodeKit, 0);
    print("kit: makeDocx", makeKit, 10);

    // A 40 MiB model: 400 pictures of 75 000 bytes (a header, then random
    // bytes, as compressed pictures are), half png and half jpeg, each in a
    // paragraph with text.
    std::mt19937_64 rng(5);
    const std::string pngHead = testutil::makePNG(1, 1, [](int, int) { return 0u; }), jpegHead = testutil::makeJPEG();
    nlohmann::json blocks = nlohmann::json::array();
    std::size_t modelBytes = 0;
    for (int k = 0; modelBytes < (40u << 20); ++k) {
        std::string bytes(75000, '\0');
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(bytes.data() + i, &v, 8);
        }
        const std::string img = k % 2 ? testutil::jpegAddress(jpegHead + bytes) : testutil::pngAddress(pngHead + bytes);
        modelBytes += img.size();
        blocks.push_back({{"t", "p"}, {"runs", {{{"text", "picture " + std::to_string(k)}}, {{"img", img}, {"w", 200}}}}});
    }
    const std::string bigText = nlohmann::json{{"title", "big"}, {"blocks", blocks}}.dump();
    Doc big;
    const Figures decodeBig = timeIt(5, [&] { big = *decodeDoc(nlohmann::json::parse(bigText)); });
    std::size_t bigBytes = 0;
    const Figures makeBig = timeIt(7, [&] {
        auto bytes = makeDocx(big.title, big.credit, big.blocks);
        if (!bytes) std::abort();
        bigBytes = bytes->size();
    });
    std::printf("big model: %zu pictures, %.1f MiB of JSON -> %.1f MiB .docx\n", big.blocks.size(),
                bigText.size() / 1048576.0, bigBytes / 1048576.0);
    print("40 MiB: parse JSON + decodeDoc", decodeBig, 0);
    print("40 MiB: makeDocx", makeBig, 1000);
    return 0;
}
