// Pictures of questions and answers: PNG and JPEG images, in a quiz as base64
// data addresses ("data:image/png;base64,..." or "data:image/jpeg;base64,...").
// A picture counts only when its header reads as the image its address says:
// the signature, and for PNG the IHDR chunk, for JPEG a start-of-frame
// segment, with dimensions of at least one and at most `pictureMaxSide`
// pixels. Nothing else of the image is decoded. Pure functions, safe from any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class PictureKind { PNG, JPEG };

struct PictureInfo {
    PictureKind kind;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The largest picture, in bytes (before base64): room for a screenshot of
// 1600 pixels kept as PNG, and no more than a quiz of many pictures can carry.
inline constexpr std::size_t pictureMaxBytes = 4 * 1024 * 1024;
// The longest side of a picture, in pixels.
inline constexpr std::uint32_t pictureMaxSide = 16384;

// The kind and dimensions of a PNG or JPEG image read from its header; nothing
// for anything else (another format, a header cut short or out of order,
// dimensions of 0 or over the longest side).
std::optional<PictureInfo> pictureInfo(std::string_view bytes);

// "png" or "jpg", the extension of a picture file of that kind.
std::string_view pictureExtension(PictureKind kind);

// Standard base64 with "=" padding, no line breaks.
std::string encodeBase64(std::string_view bytes);
// Strict standard base64: nothing on any other character, a length that is not
// a multiple of four, or padding anywhere but at the end.
std::optional<std::string> decodeBase64(std::string_view text);

struct Picture {
    PictureInfo info;
    std::string bytes;
};

// The picture of a data address: its type PNG or JPEG, strict base64, at most
// `pictureMaxBytes`, and a header that reads as the image of that type.
std::optional<Picture> pictureFromAddress(std::string_view address);

// The data address of a picture's bytes, of its kind.
std::string pictureAddress(PictureKind kind, std::string_view bytes);
