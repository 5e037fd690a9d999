#include "ids.h"

#include <array>
#include <cstdint>

#include "chars.h"
#include "platform.h"

namespace {

template <size_t N>
std::string randomHex() {
    std::array<std::uint8_t, N> bytes{};
    platform::randomBytes(bytes);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * N);
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

std::string newToken() { return randomHex<24>(); }
std::string newID() { return randomHex<10>(); }

bool isID(std::string_view id) {
    if (id.size() != 20) return false;
    for (char c : id)
        if (!isLowerHex(c)) return false;
    return true;
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
