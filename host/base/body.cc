#include "body.h"

#include <algorithm>

#include "chars.h"
#include "texts.h"

namespace {

bool isKind(const nlohmann::json& v, FieldKind kind) {
    switch (kind) {
        case FieldKind::Text: return v.is_string();
        case FieldKind::TextList:
            if (!v.is_array()) return false;
            for (const auto& item : v)
                if (!item.is_string() && !item.is_null()) return false;
            return true;
        case FieldKind::Raw:
        case FieldKind::Value: return true;
    }
    return false;
}

// Whether a member's text is a JSON string of printable ASCII with no escape.
bool plainText(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    return std::ranges::all_of(text.substr(1, text.size() - 2), [](char c) { return c >= 0x20 && c < 0x7f && c != '\\' && c != '"'; });
}

}  // namespace

Result<std::string_view> decodeRaw(std::string_view body) {
    auto value = jsontext::firstValue(body);
    if (!value) return fail(std::string(texts::invalidData));
    return *value;
}

Result<Record> decodeRecord(std::string_view body, std::initializer_list<FieldSpec> fields) {
    auto value = jsontext::firstValue(body);
    if (!value) return fail(std::string(texts::invalidData));
    Record record;
    if (*value == "null") return record;
    if (value->front() != '{') return fail(std::string(texts::invalidData));
    // Fields given under their own key: a key in other letters never overrides them.
    std::vector<std::string_view> exact;
    for (const auto& [key, text] : jsontext::members(*value)) {
        const FieldSpec* field = nullptr;
        for (const auto& f : fields)
            if (f.name == key) field = &f;
        if (field) {
            exact.push_back(field->name);
        } else {
            for (const auto& f : fields)
                if (equalFold(f.name, key)) field = &f;
            if (!field || std::ranges::find(exact, field->name) != exact.end()) continue;
        }
        std::string name(field->name);
        if (field->kind == FieldKind::Raw) {
            record.raws_[name] = text;
            continue;
        }
        // A text of plain ASCII without escapes (a picture's data address, a
        // name) is its own value: the whole body has passed the parser's check.
        if (field->kind == FieldKind::Text && plainText(text)) {
            record.texts_[name] = std::string(text.substr(1, text.size() - 2));
            continue;
        }
        std::string scratch;
        nlohmann::json parsed = nlohmann::json::parse(jsontext::forParser(text, scratch));
        if (parsed.is_null()) {  // null leaves the field as it is
            continue;
        }
        if (!isKind(parsed, field->kind)) return fail(std::string(texts::invalidData));
        switch (field->kind) {
            case FieldKind::Text: record.texts_[name] = parsed.get<std::string>(); break;
            case FieldKind::TextList: {
                std::vector<std::string> items;
                for (const auto& item : parsed) items.push_back(item.is_string() ? item.get<std::string>() : "");
                record.lists_[name] = std::move(items);
                break;
            }
            case FieldKind::Value: record.values_[name] = std::move(parsed); break;
            case FieldKind::Raw: break;
        }
    }
    return record;
}

std::string Record::text(std::string_view name) const {
    auto it = texts_.find(name);
    return it == texts_.end() ? std::string() : it->second;
}

std::optional<std::vector<std::string>> Record::list(std::string_view name) const {
    auto it = lists_.find(name);
    if (it == lists_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string_view> Record::raw(std::string_view name) const {
    auto it = raws_.find(name);
    if (it == raws_.end()) return std::nullopt;
    return it->second;
}

const nlohmann::json* Record::value(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}
