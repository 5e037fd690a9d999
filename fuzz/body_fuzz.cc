// Request bodies: decoding into a record's fields, and the exact-span reader
// that keeps quiz data byte for byte. A span the reader gives must be valid
// JSON for the library (after mending escaped lone surrogates).
#include <cstdint>
#include <string>
#include <string_view>

#include "body.h"
#include "json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto record = decodeRecord(body, {{"id", FieldKind::Text},
                                      {"parts", FieldKind::TextList},
                                      {"data", FieldKind::Raw},
                                      {"doc", FieldKind::Value}});
    if (record) {
        (void)record->text("id");
        (void)record->list("parts");
        (void)record->value("doc");
        if (auto raw = record->raw("data")) {
            (void)jsontext::compact(*raw);
            (void)jsontext::scriptSafe(*raw);
        }
    }
    if (auto first = jsontext::firstValue(body)) {
        std::string scratch;
        std::string_view parsed = jsontext::forParser(*first, scratch);
        if (!nlohmann::json::accept(parsed)) __builtin_trap();
        if (!first->empty() && first->front() == '{') (void)jsontext::members(*first);
    }
    (void)decodeRaw(body);
    return 0;
}
