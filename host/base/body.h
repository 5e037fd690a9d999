// Decoding a request's body into the named fields of an operation's record.
// Keys match a field exactly, or else ignoring letter case; other keys are
// ignored; a missing key (or null) leaves the field empty; a value of the
// wrong kind refuses the whole body. Only the first JSON value is read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_text.h"
#include "result.h"

enum class FieldKind {
    Text,      // a JSON string
    TextList,  // a list of strings
    Raw,       // any JSON value, kept as its exact text
    Value,     // any JSON value, parsed
};

struct FieldSpec {
    std::string_view name;
    FieldKind kind;
};

class Record {
public:
    std::string text(std::string_view name) const;
    std::optional<std::vector<std::string>> list(std::string_view name) const;
    std::optional<std::string_view> raw(std::string_view name) const;  // points into the body
    // Null when missing. Not a copy: a copy of a deeply nested value would
    // recurse once per level.
    const nlohmann::json* value(std::string_view name) const;

private:
    friend Result<Record> decodeRecord(std::string_view body, std::initializer_list<FieldSpec> fields);
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, std::vector<std::string>, std::less<>> lists_;
    std::map<std::string, std::string_view, std::less<>> raws_;
    std::map<std::string, nlohmann::json, std::less<>> values_;
};

// `body` must outlive the record: raw fields point into it.
Result<Record> decodeRecord(std::string_view body, std::initializer_list<FieldSpec> fields);

// The exact text of the body's first JSON value, of any kind.
Result<std::string_view> decodeRaw(std::string_view body);
