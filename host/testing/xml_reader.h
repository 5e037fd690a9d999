// A small XML parser for tests of the parts we write: elements, attributes,
// character data and references, with the checks that matter for those parts
// (well-formedness, only characters XML allows, every namespace prefix
// declared). No DTD, comments, CDATA or processing instructions other than
// the declaration.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testutil {

struct XMLNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;  // in document order, values decoded
    std::vector<XMLNode> children;
    std::string text;  // the character data directly inside, decoded and joined

    const std::string* attr(std::string_view n) const {
        for (const auto& [k, v] : attrs)
            if (k == n) return &v;
        return nullptr;
    }
    std::string attrOr(std::string_view n, std::string fallback = "<none>") const {
        const std::string* v = attr(n);
        return v != nullptr ? *v : fallback;
    }
    const XMLNode* child(std::string_view n) const {
        for (const auto& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
    std::vector<const XMLNode*> kids(std::string_view n) const {
        std::vector<const XMLNode*> out;
        for (const auto& c : children)
            if (c.name == n) out.push_back(&c);
        return out;
    }
    std::vector<std::string> childNames() const {
        std::vector<std::string> out;
        for (const auto& c : children) out.push_back(c.name);
        return out;
    }
    std::vector<std::string> attrNames() const {
        std::vector<std::string> out;
        for (const auto& a : attrs) out.push_back(a.first);
        return out;
    }
    // Every descendant (not this node) named n, in document order.
    std::vector<const XMLNode*> all(std::string_view n) const {
        std::vector<const XMLNode*> out;
        std::function<void(const XMLNode&)> walk = [&](const XMLNode& x) {
            for (const auto& c : x.children) {
                if (c.name == n) out.push_back(&c);
                walk(c);
            }
        };
        walk(*this);
        return out;
    }
    // The decoded text of every w:t below, joined.
    std::string allText(std::string_view textElement = "w:t") const {
        std::string s;
        for (const XMLNode* t : all(textElement)) s += t->text;
        return s;
    }
};

inline bool xmlCharAllowed(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// UTF-8 read and written apart from base/utf8.h on purpose: the tests check
// the writer's output with it.
inline void appendUTF8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes the UTF-8 character at s[i]; 0 length when invalid.
inline std::pair<std::uint32_t, std::size_t> decodeUTF8(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) -> std::uint32_t { return static_cast<unsigned char>(s[k]); };
    const std::uint32_t c = b(i);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {0, 0};
    std::uint32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
        v = v << 6 | (b(i + k) & 0x3F);
    }
    static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {0, 0};
    return {v, n};
}

inline bool validUTF8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto [c, n] = decodeUTF8(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

class XMLParser {
public:
    explicit XMLParser(std::string_view s) : s_(s) {}

    std::expected<XMLNode, std::string> parse() {
        if (s_.starts_with("<?xml")) {
            const auto e = s_.find("?>");
            if (e == std::string_view::npos) return std::unexpected("unterminated declaration");
            i_ = e + 2;
        }
        skipSpace();
        XMLNode root;
        std::vector<std::map<std::string, std::string>> scopes{{{"xml", "http://www.w3.org/XML/1998/namespace"}}};
        if (!element(root, scopes)) return std::unexpected(error_ + " at byte " + std::to_string(i_));
        skipSpace();
        if (i_ != s_.size()) return std::unexpected("content after the root element");
        return root;
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
    std::string error_;

    bool failWith(std::string e) {
        error_ = std::move(e);
        return false;
    }
    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    static bool nameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
               c == '-' || c == '.';
    }
    std::string name() {
        const std::size_t a = i_;
        while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
        return std::string(s_.substr(a, i_ - a));
    }
    // Decodes character data or an attribute value up to (not including) one of `stops`.
    bool chars(std::string& out, std::string_view stops) {
        while (i_ < s_.size() && stops.find(s_[i_]) == std::string_view::npos) {
            if (s_[i_] == '&') {
                const auto semi = s_.find(';', i_);
                if (semi == std::string_view::npos) return failWith("unterminated reference");
                const std::string_view ref = s_.substr(i_ + 1, semi - i_ - 1);
                if (ref == "amp") out += '&';
                else if (ref == "lt") out += '<';
                else if (ref == "gt") out += '>';
                else if (ref == "quot") out += '"';
                else if (ref == "apos") out += '\'';
                else if (ref.starts_with("#")) {
                    const bool hex = ref.size() > 1 && ref[1] == 'x';
                    const std::string digits(ref.substr(hex ? 2 : 1));
                    if (digits.empty() || digits.size() > 8) return failWith("bad character reference");
                    for (char c : digits)
                        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
                            return failWith("bad character reference");
                    const auto v = static_cast<std::uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
                    if (!xmlCharAllowed(v)) return failWith("reference to a character XML does not allow");
                    appendUTF8(out, v);
                } else {
                    return failWith("unknown entity &" + std::string(ref) + ";");
                }
                i_ = semi + 1;
                continue;
            }
            if (s_[i_] == '<') return failWith("'<' in character data");
            auto [c, n] = decodeUTF8(s_, i_);
            if (n == 0) return failWith("invalid UTF-8");
            if (!xmlCharAllowed(c)) return failWith("character XML does not allow");
            out.append(s_.substr(i_, n));
            i_ += n;
        }
        return true;
    }
    static bool declared(const std::vector<std::map<std::string, std::string>>& scopes, const std::string& prefix) {
        for (const auto& m : scopes)
            if (m.count(prefix)) return true;
        return false;
    }
    bool element(XMLNode& node, std::vector<std::map<std::string, std::string>>& scopes) {
        if (i_ >= s_.size() || s_[i_] != '<') return failWith("expected '<'");
        ++i_;
        node.name = name();
        if (node.name.empty()) return failWith("empty element name");
        std::map<std::string, std::string> scope;
        for (;;) {
            const std::size_t before = i_;
            skipSpace();
            if (i_ >= s_.size()) return failWith("unterminated start tag");
            if (s_[i_] == '/' || s_[i_] == '>') break;
            if (i_ == before) return failWith("no blank before an attribute");
            std::string key = name();
            if (key.empty() || i_ + 1 >= s_.size() || s_[i_] != '=' || s_[i_ + 1] != '"')
                return failWith("bad attribute in <" + node.name + ">");
            i_ += 2;
            std::string value;
            if (!chars(value, "\"")) return false;
            if (i_ >= s_.size()) return failWith("unterminated attribute value");
            ++i_;
            if (node.attr(key) != nullptr) return failWith("repeated attribute " + key);
            if (key == "xmlns") scope[""] = value;
            if (key.starts_with("xmlns:")) scope[key.substr(6)] = value;
            node.attrs.emplace_back(std::move(key), std::move(value));
        }
        scopes.push_back(scope);
        auto prefixOf = [](const std::string& n) {
            const auto c = n.find(':');
            return c == std::string::npos ? std::string() : n.substr(0, c);
        };
        const std::string elementPrefix = prefixOf(node.name);
        if (!elementPrefix.empty() && !declared(scopes, elementPrefix))
            return failWith("undeclared prefix " + elementPrefix + " of <" + node.name + ">");
        for (const auto& [k, v] : node.attrs) {
            const std::string p = prefixOf(k);
            if (!p.empty() && p != "xmlns" && !declared(scopes, p))
                return failWith("undeclared prefix " + p + " of attribute " + k);
        }
        if (s_[i_] == '/') {
            if (i_ + 1 >= s_.size() || s_[i_ + 1] != '>') return failWith("bad empty-element tag");
            i_ += 2;
            scopes.pop_back();
            return true;
        }
        ++i_;
        for (;;) {
            if (!chars(node.text, "<")) return false;
            if (i_ >= s_.size()) return failWith("unterminated element <" + node.name + ">");
            if (s_.substr(i_, 2) == "</") {
                i_ += 2;
                const std::string closing = name();
                if (closing != node.name) return failWith("</" + closing + "> closes <" + node.name + ">");
                if (i_ >= s_.size() || s_[i_] != '>') return failWith("bad end tag");
                ++i_;
                scopes.pop_back();
                return true;
            }
            if (s_.substr(i_, 2) == "<!" || s_.substr(i_, 2) == "<?") return failWith("markup we do not write");
            node.children.emplace_back();
            if (!element(node.children.back(), scopes)) return false;
        }
    }
};

inline std::expected<XMLNode, std::string> parseXML(std::string_view s) { return XMLParser(s).parse(); }

}  // namespace testutil
