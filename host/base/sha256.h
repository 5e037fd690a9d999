// SHA-256 (FIPS 180-4), which names each picture of the picture store by its
// content. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);
