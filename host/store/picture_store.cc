/*
 * Stores pictures as files named by the SHA-256 of their bytes and turns such names back into data
 * addresses. Both ways in, a data address or raw bytes, check the picture first and then meet in
 * put, which names and writes it. The way out trusts neither side: it checks the form of the name
 * before it builds a path, and the file's content before it answers. The two route operations wrap
 * these and pass their errors on.
 */
#include "picture_store.h"

#include <map>

#include "body.h"
#include "chars.h"
#include "folders.h"
#include "picture.h"
#include "platform.h"
#include "texts.h"

namespace {

// The closing slash is part of the name, so the digest starts at index 9.
constexpr std::string_view folderName = "pictures/";
constexpr std::size_t digestDigits = 64;

// Joins without checking, so callers pass only a name made by nameOf or accepted by isPictureName.
std::string pathOf(std::string_view name) { return configDir() + "/" + std::string(name); }

// The picture's name in the store; empty when the system could not hash it.
std::optional<std::string> nameOf(const Picture& picture) {
    auto digest = platform::sha256(picture.bytes);
    if (!digest) return std::nullopt;
    std::string name(folderName);
    for (std::uint8_t byte : *digest) {
        // The high half comes first, so 0x2f gives "2f". The digits must be lower case, as
        // isPictureName accepts no others.
        name += "0123456789abcdef"[byte >> 4];
        name += "0123456789abcdef"[byte & 15];
    }
    return name + "." + std::string(pictureExtension(picture.info.kind));
}

// Puts a picture that has passed its checks into the store and gives its name.
Result<std::string> put(const Picture& picture) {
    auto name = nameOf(picture);
    if (!name) return fail(std::string(texts::savingFailed));
    const std::string path = pathOf(*name);
    // The name is the content's: a file of the right size holds this picture already.
    if (platform::fileSize(path) == picture.bytes.size()) return *name;
    // Reached when the file is missing or has another size, so a file cut short is replaced here.
    if (!writeFileSafe(path, picture.bytes)) return fail(std::string(texts::savingFailed));
    return *name;
}

}  // namespace

bool isPictureName(std::string_view name) {
    // 9 + 64 + 4 = 77 characters. Checking the length first keeps every index below in range, and
    // allowing only hexadecimal digits after the folder keeps slashes and ".." out of the path.
    if (name.size() != folderName.size() + digestDigits + 4 || !name.starts_with(folderName)) return false;
    for (std::size_t i = folderName.size(); i < folderName.size() + digestDigits; ++i)
        if (!isLowerHex(name[i])) return false;
    std::string_view ext = name.substr(folderName.size() + digestDigits);
    return ext == ".jpg" || ext == ".png";
}

Result<std::string> putPicture(std::string_view address) {
    auto picture = pictureFromAddress(address);
    if (!picture) return fail(std::string(texts::badPicture));
    return put(*picture);
}

Result<std::string> putPictureBytes(std::string_view bytes) {
    // The size is checked before the bytes are parsed or copied.
    if (bytes.size() > pictureMaxBytes) return fail(std::string(texts::badPicture));
    auto info = pictureInfo(bytes);
    if (!info) return fail(std::string(texts::badPicture));
    return put(Picture{*info, std::string(bytes)});
}

std::optional<std::string> storedPicture(std::string_view name) {
    // Names arrive here straight from a request, so this must come before pathOf.
    if (!isPictureName(name)) return std::nullopt;
    auto file = platform::readFile(pathOf(name));
    if (!file || file->bytes.size() > pictureMaxBytes) return std::nullopt;
    auto info = pictureInfo(file->bytes);
    // The last three characters are the extension without its dot. A PNG stored under a ".jpg"
    // name is refused, because its address would state a kind the name denies.
    if (!info || pictureExtension(info->kind) != name.substr(name.size() - 3)) return std::nullopt;
    return pictureAddress(info->kind, file->bytes);
}

Answer apiPicture(std::string_view body) {
    // The bytes themselves (a picture the page has just made), or a record.
    if (!body.empty() && (static_cast<unsigned char>(body.front()) == 0x89 || static_cast<unsigned char>(body.front()) == 0xff)) {
        auto name = putPictureBytes(body);
        if (!name) return std::unexpected(name.error());
        return jsontext::JSON{{"name", *name}};
    }
    // Any other body, an empty one included, is decoded as a record.
    auto record = decodeRecord(body, {{"data", FieldKind::Text}});
    if (!record) return std::unexpected(record.error());
    auto name = putPicture(record->text("data"));
    if (!name) return std::unexpected(name.error());
    return jsontext::JSON{{"name", *name}};
}

Answer apiPictures(std::string_view body) {
    auto record = decodeRecord(body, {{"names", FieldKind::TextList}});
    if (!record) return std::unexpected(record.error());
    std::map<std::string, std::string> found;  // a table: in sorted order of its keys
    // A record without a list counts as one with no names.
    for (const std::string& name : record->list("names").value_or(std::vector<std::string>{})) {
        // A repeated name costs no second read of its file.
        if (found.contains(name)) continue;
        if (auto address = storedPicture(name)) found.emplace(name, std::move(*address));
    }
    // Starts as an object so that no match answers {} and not null.
    jsontext::JSON table = jsontext::JSON::object();
    for (auto& [name, address] : found) table[name] = std::move(address);
    return table;
}
