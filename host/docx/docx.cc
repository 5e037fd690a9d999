#include "docx.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "chars.h"
#include "dates.h"
#include "direction.h"
#include "identity.h"
#include "picture.h"
#include "utf8.h"
#include "zip_writer.h"

namespace {

using json = nlohmann::json;

// ---------------------------------------------------------------------------
// Decoding the model.

struct DecodeFailure {};

// The value under `key`: the exact key first, else the first key (in the
// object's order) equal to it in ASCII letter case. Null counts as missing.
const json* field(const json& object, std::string_view key) {
    const json* found = nullptr;
    if (auto it = object.find(key); it != object.end()) {
        found = &*it;
    } else {
        for (auto it2 = object.begin(); it2 != object.end(); ++it2) {
            if (equalFold(it2.key(), key)) {
                found = &*it2;
                break;
            }
        }
    }
    if (found != nullptr && found->is_null()) return nullptr;
    return found;
}

void readText(const json* v, std::string& out) {
    if (v == nullptr) return;
    if (!v->is_string()) throw DecodeFailure{};
    out = v->get_ref<const std::string&>();
}

void readBool(const json* v, bool& out) {
    if (v == nullptr) return;
    if (!v->is_boolean()) throw DecodeFailure{};
    out = v->get<bool>();
}

// A whole number: a JSON integer, or a JSON number with a whole value, that
// fits in 64 bits.
std::int64_t wholeNumber(const json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw DecodeFailure{};
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 2^63 is exact in double; the range below holds only values that convert exactly.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            throw DecodeFailure{};
        return static_cast<std::int64_t>(d);
    }
    throw DecodeFailure{};
}

void readWhole(const json* v, std::int64_t& out) {
    if (v == nullptr) return;
    out = wholeNumber(*v);
}

// Reads a list: missing or null gives an empty list; each element through
// `one`, a null element as the element's empty value.
template <class T, class F>
void readList(const json* v, std::vector<T>& out, F one) {
    if (v == nullptr) return;
    if (!v->is_array()) throw DecodeFailure{};
    out.reserve(v->size());
    for (const json& e : *v) {
        out.emplace_back();
        if (!e.is_null()) one(e, out.back());
    }
}

void requireObject(const json& v) {
    if (!v.is_object()) throw DecodeFailure{};
}

void readRun(const json& j, DocRun& r) {
    requireObject(j);
    readText(field(j, "text"), r.text);
    readText(field(j, "img"), r.img);
    readWhole(field(j, "w"), r.w);
    readWhole(field(j, "h"), r.h);
    readBool(field(j, "b"), r.b);
    readText(field(j, "color"), r.color);
    readWhole(field(j, "size"), r.size);
}

void readRuns(const json& j, std::vector<DocRun>& runs) {
    readList(&j, runs, readRun);
}

void readCell(const json& j, DocCell& c) {
    requireObject(j);
    readList(field(j, "paras"), c.paras, readRuns);
    readText(field(j, "shade"), c.shade);
}

void readBlock(const json& j, DocBlock& b) {
    requireObject(j);
    readText(field(j, "t"), b.t);
    readList(field(j, "runs"), b.runs, readRun);
    readText(field(j, "align"), b.align);
    readList(field(j, "rows"), b.rows,
             [](const json& row, std::vector<DocCell>& cells) { readList(&row, cells, readCell); });
    readBool(field(j, "head"), b.head);
    readList(field(j, "widths"), b.widths, [](const json& e, std::int64_t& w) { w = wholeNumber(e); });
    readWhole(field(j, "height"), b.height);
    readText(field(j, "border"), b.border);
    readWhole(field(j, "space"), b.space);
    readBool(field(j, "keep"), b.keep);
    readBool(field(j, "center"), b.center);
}

// ---------------------------------------------------------------------------
// Writing XML.

constexpr std::string_view xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
#define OOXML "http://schemas.openxmlformats.org/"
constexpr std::string_view nsW = OOXML "wordprocessingml/2006/main";
constexpr std::string_view nsR = OOXML "officeDocument/2006/relationships";
constexpr std::string_view nsWp = OOXML "drawingml/2006/wordprocessingDrawing";
constexpr std::string_view nsA = OOXML "drawingml/2006/main";
constexpr std::string_view nsPic = OOXML "drawingml/2006/picture";
constexpr std::string_view nsRels = OOXML "package/2006/relationships";
constexpr std::string_view nsTypes = OOXML "package/2006/content-types";
constexpr std::string_view nsCp = OOXML "package/2006/metadata/core-properties";
constexpr std::string_view relOfficeDocument = OOXML "officeDocument/2006/relationships/officeDocument";
constexpr std::string_view relCore = OOXML "package/2006/relationships/metadata/core-properties";
constexpr std::string_view relStyles = OOXML "officeDocument/2006/relationships/styles";
constexpr std::string_view relFooter = OOXML "officeDocument/2006/relationships/footer";
constexpr std::string_view relImage = OOXML "officeDocument/2006/relationships/image";
#undef OOXML
constexpr std::string_view nsDc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view nsDcterms = "http://purl.org/dc/terms/";
constexpr std::string_view nsXsi = "http://www.w3.org/2001/XMLSchema-instance";

constexpr std::int64_t tableWidth = 10200;
constexpr std::int64_t emuPerPoint = 12700;

// Several string views appended in one go.
template <class... Parts>
void add(std::string& out, const Parts&... parts) {
    (out.append(std::string_view(parts)), ...);
}

void addInt(std::string& out, std::int64_t v) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    out.append(buf, static_cast<std::size_t>(n));
}

// v × factor written out exactly, whatever the size of v (factor from 1 to 1000).
void addProduct(std::string& out, std::int64_t v, std::int64_t factor) {
    std::int64_t p = 0;
    if (!__builtin_mul_overflow(v, factor, &p)) {
        addInt(out, p);
        return;
    }
    // Decimal long multiplication of the magnitude.
    std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits;
    while (mag > 0) {
        digits.push_back(static_cast<char>('0' + mag % 10));
        mag /= 10;
    }
    std::uint64_t carry = 0;
    for (char& d : digits) {
        const std::uint64_t x = static_cast<std::uint64_t>(d - '0') * static_cast<std::uint64_t>(factor) + carry;
        d = static_cast<char>('0' + x % 10);
        carry = x / 10;
    }
    for (; carry > 0; carry /= 10) digits.push_back(static_cast<char>('0' + carry % 10));
    if (v < 0) out.push_back('-');
    out.append(digits.rbegin(), digits.rend());
}

void addText(std::string& out, std::string_view s) {
    std::size_t plain = 0;  // start of the stretch that goes out unchanged
    std::size_t i = 0;
    auto flush = [&] { out.append(s.substr(plain, i - plain)); };
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::string_view rep;
        std::size_t len = 1;
        if (c >= 0x20 && c < 0x80) {
            switch (c) {
                case '&': rep = "&amp;"; break;
                case '<': rep = "&lt;"; break;
                case '>': rep = "&gt;"; break;
                case '"': rep = "&#34;"; break;
                case '\'': rep = "&#39;"; break;
                default: ++i; continue;
            }
        } else if (c < 0x20) {
            rep = c == '\t' ? "&#x9;" : c == '\n' ? "&#xA;" : c == '\r' ? "&#xD;" : utf8::replacement;
        } else {
            len = utf8::validLength(s, i);
            if (len == 0) {
                len = 1;
                rep = utf8::replacement;
            } else if (len == 3 && c == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                       static_cast<unsigned char>(s[i + 2]) >= 0xBE) {
                rep = utf8::replacement;  // U+FFFE and U+FFFF
            } else {
                i += len;
                continue;
            }
        }
        flush();
        out.append(rep);
        i += len;
        plain = i;
    }
    flush();
}

bool isHex6(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (hexDigit(c) < 0) return false;
    return true;
}

void addPara(std::string& out, DocxContext& ctx, const std::vector<DocRun>& runs, std::string_view style,
             std::string_view align, std::int64_t defaultSize, std::int64_t spaceAfter, bool keep);

void addPic(std::string& out, DocxContext& ctx, const DocRun& run) {
    std::string_view img = run.img;
    std::string_view ext;
    for (auto [prefix, e] : {std::pair<std::string_view, std::string_view>{"data:image/png;base64,", "png"},
                             {"data:image/jpeg;base64,", "jpg"}}) {
        if (img.starts_with(prefix)) {
            img.remove_prefix(prefix.size());
            ext = e;
            break;
        }
    }
    if (ext.empty() || img.empty() || img.find('\n') != std::string_view::npos) return;
    std::optional<std::string> bytes = decodeBase64(img);
    if (!bytes || bytes->empty()) return;
    // Only bytes whose header reads as the picture the address names go into the document.
    auto info = pictureInfo(*bytes);
    if (!info || pictureExtension(info->kind) != ext) return;
    ctx.pics.push_back(DocPic{std::string(ext), std::move(*bytes)});
    const auto n = static_cast<std::int64_t>(ctx.pics.size());
    const std::int64_t w = run.w >= 1 && run.w <= 500 ? run.w : 80;
    const std::int64_t h = run.h >= 1 && run.h <= 700 ? run.h : w;
    std::string cx, cy, num;
    addInt(cx, w * emuPerPoint);
    addInt(cy, h * emuPerPoint);
    addInt(num, n);
    add(out, "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"", cx,
        "\" cy=\"", cy, "\"/><wp:docPr id=\"", num, "\" name=\"Picture ", num, "\"/><a:graphic xmlns:a=\"", nsA,
        "\"><a:graphicData uri=\"", nsPic, "\"><pic:pic xmlns:pic=\"", nsPic,
        "\"><pic:nvPicPr><pic:cNvPr id=\"", num, "\" name=\"pic", num, ".", ext,
        "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"img", num,
        "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
        "<a:ext cx=\"",
        cx, "\" cy=\"", cy,
        "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
        "</a:graphic></wp:inline></w:drawing></w:r>");
}

// A run of a right-to-left paragraph is marked right to left too, so that
// its digits and signs take their places as in Hebrew; a run of a
// left-to-right paragraph is not.
void addRun(std::string& out, DocxContext& ctx, std::int64_t defaultSize, const DocRun& run, bool rightToLeft) {
    if (!run.img.empty()) {
        addPic(out, ctx, run);
        return;
    }
    out += "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>";
    if (run.b) out += "<w:b/><w:bCs/>";
    if (isHex6(run.color)) add(out, "<w:color w:val=\"", run.color, "\"/>");
    std::string half;
    addInt(half, 2 * (run.size >= 1 && run.size <= 96 ? run.size : defaultSize));
    add(out, "<w:sz w:val=\"", half, "\"/><w:szCs w:val=\"", half, "\"/>");
    out += rightToLeft ? "<w:rtl/></w:rPr>" : "</w:rPr>";
    std::string_view text = run.text;
    for (bool first = true;; first = false) {
        const std::size_t end = text.find('\n');
        if (!first) out += "<w:br/>";
        out += "<w:t xml:space=\"preserve\">";
        addText(out, text.substr(0, end));
        out += "</w:t>";
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    out += "</w:r>";
}

// A paragraph takes its direction from its text: left to right when its
// first strong character (its runs' texts in order) is of a left-to-right
// script, right to left otherwise, also when it has no strong character. A
// left-to-right paragraph turns off the document's right-to-left default and
// starts at the left.
bool leftToRight(const std::vector<DocRun>& runs) {
    for (const DocRun& run : runs) {
        if (!run.img.empty()) continue;
        if (auto direction = firstStrongDirection(run.text)) return direction == TextDirection::LeftToRight;
    }
    return false;
}

void addPara(std::string& out, DocxContext& ctx, const std::vector<DocRun>& runs, std::string_view style,
             std::string_view align, std::int64_t defaultSize, std::int64_t spaceAfter, bool keep) {
    const bool ltr = leftToRight(runs);
    out += "<w:p><w:pPr>";
    if (!style.empty()) add(out, "<w:pStyle w:val=\"", style, "\"/>");
    if (keep) out += "<w:keepNext/>";
    out += ltr ? "<w:bidi w:val=\"0\"/>" : "<w:bidi/>";
    out += "<w:spacing w:before=\"0\" w:after=\"";
    addProduct(out, spaceAfter, 20);
    out += "\"/>";
    if (align == "center") out += "<w:jc w:val=\"center\"/>";
    out += "</w:pPr>";
    for (const DocRun& run : runs) addRun(out, ctx, defaultSize, run, !ltr);
    out += "</w:p>";
}

void addTable(std::string& out, DocxContext& ctx, const DocBlock& t) {
    std::size_t g = 0;
    for (const auto& row : t.rows) g = std::max(g, row.size());
    if (g == 0) return;
    std::vector<std::string> widths(g);
    for (std::size_t k = 0; k < g; ++k) {
        if (k < t.widths.size() && t.widths[k] > 0)
            addProduct(widths[k], t.widths[k], tableWidth / 100);
        else
            addInt(widths[k], tableWidth / static_cast<std::int64_t>(g));
    }
    const std::string_view line = t.border == "dashed" ? "dashed" : "single";
    out += "<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w=\"10200\" w:type=\"dxa\"/><w:tblBorders>";
    for (std::string_view edge : {"top", "left", "bottom", "right", "insideH", "insideV"})
        add(out, "<w:", edge, " w:val=\"", line, "\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>");
    out += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"60\" w:type=\"dxa\"/>"
           "<w:left w:w=\"100\" w:type=\"dxa\"/><w:bottom w:w=\"60\" w:type=\"dxa\"/>"
           "<w:right w:w=\"100\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    for (const std::string& w : widths) add(out, "<w:gridCol w:w=\"", w, "\"/>");
    out += "</w:tblGrid>";
    const DocCell emptyCell;
    const std::vector<DocRun> noRuns;
    const std::string_view cellAlign = t.center ? "center" : "";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        out += "<w:tr><w:trPr><w:cantSplit/>";
        if (r == 0 && t.head) out += "<w:tblHeader/>";
        if (t.height > 0) {
            out += "<w:trHeight w:val=\"";
            addProduct(out, t.height, 20);
            out += "\" w:hRule=\"atLeast\"/>";
        }
        out += "</w:trPr>";
        const bool keep = t.keep && r + 1 < t.rows.size();
        for (std::size_t k = 0; k < g; ++k) {
            const DocCell& cell = k < t.rows[r].size() ? t.rows[r][k] : emptyCell;
            add(out, "<w:tc><w:tcPr><w:tcW w:w=\"", widths[k], "\" w:type=\"dxa\"/>");
            if (isHex6(cell.shade)) add(out, "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"", cell.shade, "\"/>");
            if (t.center) out += "<w:vAlign w:val=\"center\"/>";
            out += "</w:tcPr>";
            if (cell.paras.empty()) addPara(out, ctx, noRuns, "", cellAlign, 11, 2, keep);
            for (const auto& para : cell.paras) addPara(out, ctx, para, "", cellAlign, 11, 2, keep);
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
    addPara(out, ctx, noRuns, "", "", 12, 4, false);
}

void addBlock(std::string& out, DocxContext& ctx, const DocBlock& b) {
    if (b.t == "p") {
        // A negative space is out of range like 0: a negative w:after is not valid WordprocessingML.
        addPara(out, ctx, b.runs, "", b.align, 12, b.space > 0 ? b.space : 6, b.keep);
    } else if (b.t == "h1") {
        addPara(out, ctx, b.runs, "Heading1", b.align, 22, 8, false);
    } else if (b.t == "h2") {
        addPara(out, ctx, b.runs, "Heading2", b.align, 15, 6, false);
    } else if (b.t == "break") {
        out += "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    } else if (b.t == "table") {
        addTable(out, ctx, b);
    }
}

void addPicRels(std::string& out, const DocxContext& ctx) {
    for (std::size_t i = 0; i < ctx.pics.size(); ++i) {
        std::string n;
        addInt(n, static_cast<std::int64_t>(i + 1));
        add(out, "<Relationship Id=\"img", n, "\" Type=\"", relImage, "\" Target=\"media/pic", n, ".",
            ctx.pics[i].ext, "\"/>\n");
    }
}

std::string contentTypesXML() {
    std::string s(xmlDeclaration);
    add(s, "<Types xmlns=\"", nsTypes, "\">\n");
    s += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>\n"
         "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>\n"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
         "<Override PartName=\"/word/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
         "<Override PartName=\"/word/footer1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>\n"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
         "</Types>";
    return s;
}

std::string packageRelsXML() {
    std::string s(xmlDeclaration);
    add(s, "<Relationships xmlns=\"", nsRels, "\">\n");
    add(s, "<Relationship Id=\"rId1\" Type=\"", relOfficeDocument, "\" Target=\"word/document.xml\"/>\n");
    add(s, "<Relationship Id=\"rId2\" Type=\"", relCore, "\" Target=\"docProps/core.xml\"/>\n");
    s += "</Relationships>";
    return s;
}

std::string documentRelsXML(const DocxContext& ctx) {
    std::string s(xmlDeclaration);
    add(s, "<Relationships xmlns=\"", nsRels, "\">\n");
    add(s, "<Relationship Id=\"rStyles\" Type=\"", relStyles, "\" Target=\"styles.xml\"/>\n");
    add(s, "<Relationship Id=\"rFoot\" Type=\"", relFooter, "\" Target=\"footer1.xml\"/>\n");
    addPicRels(s, ctx);
    s += "</Relationships>";
    return s;
}

// About how long the body's XML will be, so that it is laid out once
// instead of growing step by step through copies.
std::size_t bodyEstimate(const std::vector<DocBlock>& blocks) {
    auto runs = [](const std::vector<DocRun>& rs) {
        std::size_t n = 150;  // the paragraph
        for (const DocRun& r : rs) n += r.img.empty() ? 220 + r.text.size() + r.text.size() / 8 : 1100;
        return n;
    };
    std::size_t n = 1024;
    for (const DocBlock& b : blocks) {
        n += runs(b.runs);
        if (b.t != "table") continue;
        n += 900;
        for (const auto& row : b.rows) {
            n += 80;
            for (const DocCell& c : row) {
                n += 120;
                for (const auto& p : c.paras) n += runs(p);
            }
        }
    }
    return n;
}

std::string documentXML(DocxContext& ctx, const std::vector<DocBlock>& blocks) {
    std::string s;
    s.reserve(bodyEstimate(blocks));
    s += xmlDeclaration;
    add(s, "<w:document xmlns:w=\"", nsW, "\" xmlns:r=\"", nsR, "\" xmlns:wp=\"", nsWp, "\"><w:body>");
    for (const DocBlock& b : blocks) addBlock(s, ctx, b);
    s += "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rFoot\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"850\" w:right=\"850\" w:bottom=\"850\" w:left=\"850\" w:header=\"400\" "
         "w:footer=\"400\" w:gutter=\"0\"/><w:bidi/></w:sectPr></w:body></w:document>";
    return s;
}

std::string stylesXML() {
    std::string s(xmlDeclaration);
    add(s, "<w:styles xmlns:w=\"", nsW, "\">\n");
    s += "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
         "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"he-IL\" w:bidi=\"he-IL\"/></w:rPr>"
         "</w:rPrDefault><w:pPrDefault><w:pPr><w:bidi/><w:spacing w:after=\"120\" w:line=\"276\" "
         "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>\n"
         "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
         "<w:pPr><w:bidi/></w:pPr></w:style>\n"
         "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
         "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:bidi/>"
         "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:sz w:val=\"44\"/><w:szCs w:val=\"44\"/>"
         "</w:rPr></w:style>\n"
         "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
         "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:bidi/>"
         "<w:spacing w:before=\"200\"/><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:bCs/>"
         "<w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/></w:rPr></w:style>\n"
         "</w:styles>";
    return s;
}

std::string footerXML(DocxContext& ctx, std::string_view credit) {
    std::string s(xmlDeclaration);
    add(s, "<w:ftr xmlns:w=\"", nsW, "\">");
    DocRun run;
    run.text = std::string(credit);
    run.color = "7A7A86";
    run.size = 9;
    addPara(s, ctx, {run}, "", "center", 9, 0, false);
    s += "</w:ftr>";
    return s;
}

std::string coreXML(std::string_view title, std::chrono::system_clock::time_point now) {
    std::string s(xmlDeclaration);
    add(s, "<cp:coreProperties xmlns:cp=\"", nsCp, "\" xmlns:dc=\"", nsDc, "\" xmlns:dcterms=\"", nsDcterms,
        "\" xmlns:xsi=\"", nsXsi, "\">\n<dc:title>");
    addText(s, title);
    s += "</dc:title><dc:creator>";
    addText(s, std::string(identity::displayName) + " \xC2\xB7 " + std::string(identity::makerName));
    const std::string stamp = rfc3339Text(utcTime(now));
    add(s, "</dc:creator>\n<dcterms:created xsi:type=\"dcterms:W3CDTF\">", stamp,
        "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">", stamp,
        "</dcterms:modified>\n</cp:coreProperties>");
    return s;
}

}  // namespace

Result<Doc> decodeDoc(const nlohmann::json& j) {
    Doc doc;
    try {
        if (j.is_null()) return doc;
        requireObject(j);
        readText(field(j, "title"), doc.title);
        readText(field(j, "credit"), doc.credit);
        readList(field(j, "blocks"), doc.blocks, readBlock);
    } catch (const DecodeFailure&) {
        return fail(std::string(docDecodeError));
    } catch (const std::exception&) {  // nlohmann's own, or running out of memory
        return fail(std::string(docDecodeError));
    }
    return doc;
}

std::string xmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    addText(out, text);
    return out;
}

std::string paraXMLKeep(DocxContext& ctx, const std::vector<DocRun>& runs, std::string_view style,
                        std::string_view align, std::int64_t defaultSize, std::int64_t spaceAfter, bool keep) {
    std::string out;
    addPara(out, ctx, runs, style, align, defaultSize, spaceAfter, keep);
    return out;
}

std::string runXML(DocxContext& ctx, std::int64_t defaultSize, const DocRun& run, bool rightToLeft) {
    std::string out;
    addRun(out, ctx, defaultSize, run, rightToLeft);
    return out;
}

std::string picXML(DocxContext& ctx, const DocRun& run) {
    std::string out;
    addPic(out, ctx, run);
    return out;
}

std::string tableXML(DocxContext& ctx, const DocBlock& block) {
    std::string out;
    addTable(out, ctx, block);
    return out;
}

std::string blockXML(DocxContext& ctx, const DocBlock& block) {
    std::string out;
    addBlock(out, ctx, block);
    return out;
}

std::string picRels(const DocxContext& ctx) {
    std::string out;
    addPicRels(out, ctx);
    return out;
}

Result<std::string> makeDocx(std::string_view title, std::string_view credit, const std::vector<DocBlock>& blocks,
                             std::chrono::system_clock::time_point now) {
    try {
        DocxContext ctx;
        const std::string document = documentXML(ctx, blocks);
        const std::string footer = footerXML(ctx, credit);
        const std::string core = coreXML(title, now);
        const std::string documentRels = documentRelsXML(ctx);
        const std::string contentTypes = contentTypesXML();
        const std::string packageRels = packageRelsXML();
        const std::string styles = stylesXML();

        std::size_t total = document.size() + footer.size() + core.size() + documentRels.size() +
                            contentTypes.size() + packageRels.size() + styles.size() + 4096;
        for (const DocPic& p : ctx.pics) total += p.data.size() + p.data.size() / 64 + 128;

        ZipWriter zip;
        zip.reserve(total);
        SystemStatus st = zip.add("[Content_Types].xml", contentTypes);
        if (st) st = zip.add("_rels/.rels", packageRels);
        if (st) st = zip.add("word/_rels/document.xml.rels", documentRels);
        if (st) st = zip.add("word/document.xml", document);
        if (st) st = zip.add("word/styles.xml", styles);
        if (st) st = zip.add("word/footer1.xml", footer);
        if (st) st = zip.add("docProps/core.xml", core);
        for (std::size_t i = 0; st && i < ctx.pics.size(); ++i) {
            const std::string name = "word/media/pic" + std::to_string(i + 1) + "." + ctx.pics[i].ext;
            // Pictures come compressed already: Huffman coding alone is as small and far faster.
            st = zip.add(name, ctx.pics[i].data, ZipWriter::fastLevel, ZipWriter::huffmanOnly);
        }
        if (!st) return fail(std::string(docxSaveError), st.error());
        SystemResult<std::string> bytes = zip.finish();
        if (!bytes) return fail(std::string(docxSaveError), bytes.error());
        return std::move(*bytes);
    } catch (const std::exception& e) {  // running out of memory
        return fail(std::string(docxSaveError), e.what());
    }
}

Result<std::string> makeDocx(std::string_view title, std::string_view credit, const std::vector<DocBlock>& blocks) {
    return makeDocx(title, credit, blocks, std::chrono::system_clock::now());
}
