// The Word route's body: the document model decoded from its JSON form, and
// the package written from it (pictures decoded from their data addresses).
#include <chrono>
#include <cstdint>
#include <string_view>

#include "body.h"
#include "docx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto record = decodeRecord(body, {{"name", FieldKind::Text}, {"doc", FieldKind::Value}});
    if (!record) return 0;
    static const nlohmann::json missing;
    const nlohmann::json* given = record->value("doc");
    auto doc = decodeDoc(given ? *given : missing);
    if (!doc) return 0;
    auto bytes = makeDocx(doc->title, doc->credit, doc->blocks, std::chrono::system_clock::time_point{});
    if (!bytes) __builtin_trap();
    return 0;
}
