/*
 * Walks the Accept-Encoding list once, cutting it at commas and turning each member into a coding
 * and a weight in thousandths. The first weight met for gzip and for "*" is kept, and the choice
 * falls after the whole list is read, so their order does not matter.
 */
#include "content_coding.h"

#include <optional>

#include "chars.h"

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The weight of a q-value in thousandths: "0", "0.5", "1", "1.000"; empty
// when the text is none.
std::optional<int> qValue(std::string_view text) {
    if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
    int whole = text[0] - '0';
    std::string_view rest = text.substr(1);
    if (rest.empty()) return whole * 1000;
    // Four characters are the point and three decimals; "1." passes with none.
    if (rest[0] != '.' || rest.size() > 4) return std::nullopt;
    int thousandths = 0, scale = 100;
    for (char c : rest.substr(1)) {
        if (!isDigit(c)) return std::nullopt;
        // "0.25" adds 2 * 100, then 5 * 10: 250.
        thousandths += (c - '0') * scale;
        scale /= 10;
    }
    if (whole == 1 && thousandths != 0) return std::nullopt;
    return whole * 1000 + thousandths;
}

// One member of the list: its coding, and its weight (0 when malformed).
struct Member {
    std::string_view coding;
    int weight = 1000;
};

Member member(std::string_view text) {
    size_t semi = text.find(';');
    Member m{trim(text.substr(0, semi)), 1000};
    if (semi == std::string_view::npos) return m;
    // Everything after the first semicolon is one parameter: "q=1;x=y" hands qValue "1;x=y", which
    // it refuses, so the weight is 0.
    std::string_view param = trim(text.substr(semi + 1));
    if (param.size() < 2 || (param[0] != 'q' && param[0] != 'Q') || param[1] != '=') {
        m.weight = 0;
        return m;
    }
    m.weight = qValue(param.substr(2)).value_or(0);
    return m;
}

}  // namespace

bool acceptsGzip(std::string_view acceptEncoding) {
    std::optional<int> gzip, any;
    while (!acceptEncoding.empty()) {
        size_t comma = acceptEncoding.find(',');
        Member m = member(acceptEncoding.substr(0, comma));
        // npos + 1 wraps to 0, which would read the last member forever.
        acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        if (equalFold(m.coding, "gzip") || equalFold(m.coding, "x-gzip")) {
            // Tests presence, not value: a first weight of 0 stands.
            if (!gzip) gzip = m.weight;
        } else if (m.coding == "*") {
            if (!any) any = m.weight;
        }
    }
    if (gzip) return *gzip > 0;
    return any && *any > 0;
}
