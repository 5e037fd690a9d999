// Word files from the writer, opened by a real word processor: each document
// is converted to PDF with LibreOffice (headless, a profile of its own), and
// the PDF is read back with poppler's tools (pdfinfo, pdftotext, pdfimages,
// pdftoppm). Needs the packages libreoffice-writer-nogui, poppler-utils and
// fonts-liberation2 (a font with Hebrew letters in Arial's metrics).
#include "docx.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "kit_sample.h"
#include "pictures.h"
#include "xml_reader.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
namespace he = kitsample::he;

// The end of one command: its exit code, or -1 when it could not be started or did not exit by
// itself, and what it wrote to standard output.
struct Shell {
    int code;
    std::string out;
};

Shell sh(const std::string& command) {
    Shell r{-1, ""};
    // The redirection is joined to the end of the command, so error messages are dropped and never
    // mix with the text or pixels that the callers parse.
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 65536> buf{};
    // Appending by length keeps zero bytes, which the binary page images of render need; the loop
    // ends when a read gives nothing.
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The text with the bidirectional controls that pdftotext puts around runs taken out.
std::string stripBidi(std::string s) {
    // Each mark is a separate UTF-8 string of three bytes and is taken out whole, so the letters
    // around it stay valid UTF-8.
    for (const char* mark : {"\u200E", "\u200F", "\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067",
                             "\u2068", "\u2069"}) {
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.erase(at, std::string_view(mark).size());
    }
    return s;
}

std::size_t count(const std::string& hay, std::string_view needle) {
    std::size_t n = 0;
    // The search moves on by the length of the needle, so matches do not overlap ("aa" is found
    // once in "aaa"), and the needle must not be empty.
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + needle.size())) ++n;
    return n;
}

// The characters of a UTF-8 text in the opposite order.
std::string reversed(std::string_view s) {
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < s.size();) {
        auto [c, n] = testutil::decodeUTF8(s, i);
        // A length of 0 from the decoder would stop the loop from advancing, so such a byte is
        // kept as a character of its own.
        if (n == 0) n = 1;
        chars.push_back(s.substr(i, n));
        i += n;
    }
    std::string out;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
    return out;
}

// One word and its box on the page, in points from the top left corner, with y growing downwards.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// A converted document, or the reason why there is none. The reading methods start a poppler tool
// on each call and keep nothing, so a caller that needs a result twice should hold on to it. Pages
// count from 1.
struct Converted {
    std::string error;  // empty when the PDF was made
    fs::path pdf;
    int pages = 0;

    std::string text(int page) const {
        // With -layout the words keep their places on the page, so text that shares a line on
        // paper shares a line here; the tests on line breaks and table rows depend on that.
        return stripBidi(sh("pdftotext -layout -enc UTF-8 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                            " '" + pdf.string() + "' -")
                             .out);
    }
    std::string allText() const { return stripBidi(sh("pdftotext -enc UTF-8 '" + pdf.string() + "' -").out); }

    std::vector<Word> words(int page) const {
        const std::string html = sh("pdftotext -bbox -enc UTF-8 -f " + std::to_string(page) + " -l " +
                                    std::to_string(page) + " '" + pdf.string() + "' -")
                                     .out;
        // Built once, as compiling a regex is slow. The word is taken as it stands in the HTML, so
        // a character written there as an entity stays an entity and a phrase with < or & would
        // not match its plain form.
        static const std::regex word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        std::vector<Word> out;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
            const auto& m = *it;
            out.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), stripBidi(m[5])});
        }
        return out;
    }

    // The page as RGB pixels at the given resolution.
    struct Pixels {
        int w = 0, h = 0;
        std::string rgb;
        // Counts the pixels whose three channels each lie within the tolerance. For 0x1F3A93 and
        // 24 that is red 7 to 55, green 34 to 82 and blue 123 to 171. An image that could not be
        // read has no pixels and gives 0.
        std::size_t near(std::uint32_t colour, int tolerance) const {
            std::size_t n = 0;
            for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
                // Through unsigned char first, as a plain char may be signed and a channel above
                // 127 would then turn negative.
                const int dr = static_cast<unsigned char>(rgb[i]) - static_cast<int>(colour >> 16 & 0xFF);
                const int dg = static_cast<unsigned char>(rgb[i + 1]) - static_cast<int>(colour >> 8 & 0xFF);
                const int db = static_cast<unsigned char>(rgb[i + 2]) - static_cast<int>(colour & 0xFF);
                if (std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance) ++n;
            }
            return n;
        }
    };
    Pixels render(int page, int dpi) const {
        // Without an output name pdftoppm writes the image to standard output: a text header with
        // "P6", width, height and largest value, then three bytes for each pixel.
        const std::string ppm = sh("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                                   std::to_string(page) + " '" + pdf.string() + "'")
                                    .out;
        Pixels px;
        std::istringstream in(ppm);
        std::string magic;
        int maxval = 0;
        in >> magic >> px.w >> px.h >> maxval;
        // Exactly one whitespace byte parts the header from the pixels. Skipping whitespace in
        // general would also swallow first pixels whose bytes happen to look like blanks.
        in.get();
        if (magic != "P6" || maxval != 255) return px;
        // The cast comes first so that the whole product is computed in size_t and not in int.
        px.rgb.resize(static_cast<std::size_t>(px.w) * px.h * 3);
        in.read(px.rgb.data(), static_cast<std::streamsize>(px.rgb.size()));
        return px;
    }
};

Doc decoded(const json& j) {
    auto doc = decodeDoc(j);
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void; after a failure the caller goes on with an empty document.
    EXPECT_TRUE(doc);
    return doc ? *doc : Doc{};
}

// The documents written to `dir` and converted by one LibreOffice start (its
// start-up costs more than a conversion), each read back with pdfinfo.
std::map<std::string, Converted> convert(const fs::path& dir, const std::map<std::string, json>& models) {
    std::map<std::string, Converted> out;
    std::string files;
    for (const auto& [name, model] : models) {
        const Doc doc = decoded(model);
        auto bytes = makeDocx(doc.title, doc.credit, doc.blocks);
        if (!bytes) {
            // A document that cannot be made keeps its error and stays out of the command line, so
            // the others are still converted.
            out[name].error = "makeDocx: " + bytes.error().text + " (" + bytes.error().detail + ")";
            continue;
        }
        const fs::path docx = dir / (name + ".docx");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before LibreOffice opens it.
        std::ofstream(docx, std::ios::binary) << *bytes;
        files += " '" + docx.string() + "'";
    }
    // A profile of its own keeps this run apart from a LibreOffice that the user has open, which
    // would otherwise hold the lock on the shared profile.
    const fs::path profile = dir / "lo-profile";
    // With no file to convert nothing is started and the result counts as success. The limit of
    // 300 seconds covers all documents together; when it runs out, timeout gives the code 124. The
    // profile path stands unquoted, so `dir` must hold no blanks or shell characters.
    const Shell r = files.empty() ? Shell{0, ""}
                                  : sh("timeout 300 soffice --headless -env:UserInstallation=file://" +
                                       profile.string() + " --convert-to pdf --outdir '" + dir.string() + "'" + files);
    fs::remove_all(profile);
    static const std::regex pages(R"(Pages:\s+(\d+))");
    for (const auto& [name, model] : models) {
        // Makes the entry when there is none yet, so every model has one at the end, with either
        // an error or a page count.
        Converted& c = out[name];
        if (!c.error.empty()) continue;
        c.pdf = dir / (name + ".pdf");
        // The exit code belongs to the whole run, so a failure marks each document in it; the
        // check for the file catches a single one that was skipped while the run reported success.
        if (r.code != 0 || !fs::exists(c.pdf)) {
            c.error = "soffice failed (" + std::to_string(r.code) + "): " + r.out;
            continue;
        }
        std::smatch m;
        const std::string info = sh("pdfinfo '" + c.pdf.string() + "'").out;
        if (!std::regex_search(info, m, pages)) {
            c.error = "pdfinfo: " + info;
            continue;
        }
        c.pages = std::stoi(m[1]);
    }
    return out;
}

json para(std::string text, json more = json::object()) {
    // The type is "p" unless `more` names another, as the "h1" heading does; its other keys, such
    // as "align", pass through unchanged.
    more["t"] = more.value("t", "p");
    more["runs"] = {{{"text", std::move(text)}}};
    return more;
}

std::string str(std::string_view s) { return std::string(s); }

// A page of plain facts to measure, then a long table whose header row
// repeats, then one whose first row does not.
json layoutModel() {
    json blocks = json::array();
    blocks.push_back(para(str(he::diploma), {{"t", "h1"}}));
    blocks.push_back(para(str(he::sheet)));
    blocks.push_back(para(str(he::scores), {{"align", "center"}}));
    blocks.push_back(para("a<b & c>d \"q\" 'x' z"));
    blocks.push_back(para("first line\nsecond line"));
    // A byte that is never valid UTF-8 and a control character that XML forbids. The json value
    // holds them as they are, but dumping it to text would throw, so the model goes to decodeDoc
    // as a value.
    blocks.push_back(para("bad\xFF\x01 bytes"));
    // Quiz text in its own direction: an English question, and Hebrew with an
    // English word and a number inside.
    blocks.push_back(para("What color is the sky?"));
    blocks.push_back(para(str(he::team) + " HTML 5"));
    blocks.push_back({{"t", "break"}});
    for (bool head : {true, false}) {
        json rows = json::array();
        json headRun = {{"text", str(head ? he::question : he::answer)}, {"color", "FFFFFF"}, {"b", true}};
        json headCell = {{"paras", json::array({json::array({headRun})})}, {"shade", "1F3A93"}};
        // A cell without paragraphs, shaded like its neighbour so that the colour runs across the
        // whole header row.
        json emptyHead = {{"paras", json::array()}, {"shade", "1F3A93"}};
        rows.push_back(json::array({headCell, emptyHead}));
        // Seventy rows are more than one page holds, so each table has a page on which a header
        // can repeat or be absent.
        for (int r = 0; r < 70; ++r) {
            // This cell goes first in its row, so it stands at the right, with 30 per cent of the
            // width.
            json left = {{"paras", json::array({json::array({{{"text", (head ? "headed " : "plain ") + std::to_string(r)}}})})}};
            json right = {{"paras", json::array({json::array({{{"text", str(he::board)}}})})}};
            rows.push_back(json::array({left, right}));
        }
        blocks.push_back({{"t", "table"}, {"head", head}, {"widths", {30, 70}}, {"rows", rows}});
        // The second table starts on a new page, so no page mixes the two and the shaded pixels of
        // a page belong to one header row.
        if (head) blocks.push_back({{"t", "break"}});
    }
    return {{"title", "layout"}, {"credit", str(he::kitTitle)}, {"blocks", blocks}};
}

json picturesModel() {
    const std::string red = testutil::makePNG(8, 8, [](int, int) { return 0xE00000u; });
    const std::string green = testutil::makePNG(4, 2, [](int, int) { return 0x00B000u; });
    const std::string grey = testutil::makeJPEG();
    // The first picture gives no height and so becomes a square of 144 points. The two in the
    // middle, one with broken base64 and one of a type that is not supported, must vanish without
    // harming the good ones around them.
    json runs = {{{"text", str(he::diploma)}},
                 {{"img", testutil::pngAddress(red)}, {"w", 144}},
                 {{"img", "data:image/png;base64,!!not-base64!!"}},
                 {{"img", "data:image/gif;base64,R0lGODlhAQABAAAAACw="}},
                 {{"img", testutil::jpegAddress(grey)}, {"w", 72}, {"h", 72}}};
    json blocks = json::array();
    blocks.push_back({{"t", "p"}, {"runs", runs}});
    json cellRuns = json::array({{{"text", str(he::team)}}, {{"img", testutil::pngAddress(green)}, {"w", 36}}});
    json cell = {{"paras", json::array({cellRuns})}};
    blocks.push_back({{"t", "table"}, {"rows", json::array({json::array({cell})})}});
    return {{"title", "pictures"}, {"credit", str(he::kitTitle)}, {"blocks", blocks}};
}

// The three documents are converted together when a test first asks for one.
class DocxRoundTrip : public testing::Test {
protected:
    static inline fs::path dir;
    static inline std::map<std::string, Converted> pdfs;
    static inline std::string missing;

    static void SetUpTestSuite() {
        for (const char* tool : {"soffice", "pdfinfo", "pdftotext", "pdfimages", "pdftoppm"}) {
            // The shell's own "command -v" fails for a tool it cannot find; the names are gathered
            // so that one message can list them all.
            if (sh(std::string("command -v ") + tool).code != 0) missing += std::string(" ") + tool;
        }
        // mkdtemp writes the final name over the six X, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zelfira-docx-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) dir = tmpl;
    }
    static void TearDownTestSuite() {
        // Setting the variable keeps the Word files and PDFs for a look by hand; the LibreOffice
        // profile is already gone by then.
        if (!dir.empty() && std::getenv("ZELFIRA_KEEP_DOCX") == nullptr) fs::remove_all(dir);
        pdfs.clear();
    }
    const Converted& pdf(const std::string& name) {
        // Static, because a reference to it is returned. Its page count of 0 makes the first
        // assertion of each test stop that test.
        static const Converted none{"not converted", {}, 0};
        if (!missing.empty()) {
            ADD_FAILURE() << "missing tools:" << missing
                          << " (packages libreoffice-writer-nogui, poppler-utils, fonts-liberation2)";
            return none;
        }
        // An empty map means that nothing was converted yet. Failed documents have entries too, so
        // a failed run is not repeated for the next test.
        if (pdfs.empty()) {
            pdfs = convert(dir, {{"kit", kitsample::kitModel()}, {"layout", layoutModel()}, {"pictures", picturesModel()}});
        }
        const Converted& c = pdfs.at(name);
        EXPECT_EQ(c.error, "") << name;
        return c.error.empty() ? c : none;
    }
};

TEST_F(DocxRoundTrip, KitOpensWithEverySectionAndTheFooterOnEveryPage) {
    const Converted& c = pdf("kit");
    ASSERT_GT(c.pages, 0);
    const Doc kit = decoded(kitsample::kitModel());
    std::size_t breaks = 0;
    // Each break starts a new page, so n breaks give at least n + 1 pages; long sections may add
    // more.
    for (const DocBlock& b : kit.blocks) breaks += b.t == "break";
    EXPECT_GE(static_cast<std::size_t>(c.pages), breaks + 1);

    int diplomaPages = 0, sheetPages = 0;
    for (int p = 1; p <= c.pages; ++p) {
        const std::string t = c.text(p);
        EXPECT_NE(t.find(kit.credit), std::string::npos) << "no footer on page " << p;
        // Adds one for a page that holds the word, however often it occurs there.
        diplomaPages += t.find(str(he::diploma)) != std::string::npos;
        sheetPages += t.find(str(he::sheet)) != std::string::npos;
    }
    EXPECT_EQ(diplomaPages, 8);
    EXPECT_EQ(sheetPages, 8);

    const std::string all = c.allText();
    for (std::string_view s : {he::form, he::timeLabel, he::doubleLabel, he::wrongLabel, he::scores, he::total, he::atEnd})
        EXPECT_NE(all.find(str(s)), std::string::npos) << s;
    for (int t = 1; t <= 8; ++t) EXPECT_GE(count(all, str(he::team) + " " + std::to_string(t)), 3u) << t;
    for (int k = 1; k <= 6; ++k)
        EXPECT_NE(all.find(str(he::category) + " " + std::to_string(k)), std::string::npos) << k;
    // The answer of each category's seventh question: in the guide and on its card.
    EXPECT_EQ(count(all, str(he::wrong) + " 6"), 6u * 2);
}

TEST_F(DocxRoundTrip, RightToLeftParagraphsHeadingsAndText) {
    const Converted& c = pdf("layout");
    ASSERT_GT(c.pages, 0);
    const std::vector<Word> words = c.words(1);
    ASSERT_FALSE(words.empty());
    // The extent of the words of one phrase on page 1. pdftotext gives the
    // boxes of Hebrew words with their letters in visual order.
    auto span = [&](std::string_view phrase) {
        std::vector<std::string> parts;
        std::istringstream in{std::string(phrase)};
        for (std::string w; in >> w;) parts.push_back(w);
        // The box starts inside out, so the first match sets all four sides and later ones only
        // widen it.
        Word box{1e9, 1e9, -1e9, -1e9, ""};
        int found = 0;
        for (const Word& w : words) {
            for (const std::string& p : parts) {
                // A Hebrew word may come in logical or in visual order, so both spellings count as
                // the same word.
                if (w.text == p || w.text == reversed(p)) {
                    box = {std::min(box.xMin, w.xMin), std::min(box.yMin, w.yMin), std::max(box.xMax, w.xMax),
                           std::max(box.yMax, w.yMax), ""};
                    ++found;
                }
            }
        }
        // Equal counts mean that no word is missing and none occurs a second time on the page,
        // which would stretch the box.
        EXPECT_EQ(found, static_cast<int>(parts.size())) << phrase;
        return box;
    };
    // The page and margin sizes are in twentieths of a point: 11906 gives 595.3 points and 850
    // gives 42.5, so right-aligned text should end at 552.8.
    const double pageWidth = 11906 / 20.0, margin = 850 / 20.0;
    const Word right = span(he::sheet);
    EXPECT_NEAR(right.xMax, pageWidth - margin, 3.0) << "a plain paragraph sits at the right margin";
    EXPECT_GT(right.xMin, pageWidth / 2);
    const Word centred = span(he::scores);
    EXPECT_NEAR((centred.xMin + centred.xMax) / 2, pageWidth / 2, 3.0);
    const Word heading = span(he::diploma);
    EXPECT_NEAR(heading.xMax, pageWidth - margin, 3.0);
    // 22 over 12 is about 1.83, so a factor of 1.5 leaves room for differences in how the boxes
    // are measured.
    EXPECT_GT(heading.yMax - heading.yMin, 1.5 * (right.yMax - right.yMin)) << "h1 is 22 pt, a paragraph 12 pt";

    const std::string page1 = c.text(1);
    EXPECT_NE(page1.find("a<b & c>d \"q\" 'x' z"), std::string::npos) << page1;
    const auto first = page1.find("first line"), second = page1.find("second line");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(page1.substr(first, second - first).find('\n'), std::string::npos) << "a line feed is a line break";
    EXPECT_NE(page1.find("bytes"), std::string::npos);
    EXPECT_EQ(page1.find("headed 0"), std::string::npos) << "the page break moves the table to page 2";
}

TEST_F(DocxRoundTrip, AnEnglishQuestionReadsLeftToRightAndHebrewWithEnglishInsideRightToLeft) {
    const Converted& c = pdf("layout");
    ASSERT_GT(c.pages, 0);
    const double pageWidth = 11906 / 20.0, margin = 850 / 20.0;
    // The words of one line of page 1 that holds `first`, left to right on the page.
    auto line = [&](std::string_view first) {
        const std::vector<Word> words = c.words(1);
        std::vector<Word> out;
        for (const Word& w : words)
            if (w.text == first) {
                for (const Word& v : words)
                    if (std::abs((v.yMin + v.yMax) / 2 - (w.yMin + w.yMax) / 2) < 2) out.push_back(v);
            }
        std::ranges::sort(out, [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
        return out;
    };
    const std::vector<Word> english = line("What");
    std::string read;
    for (const Word& w : english) read += (read.empty() ? "" : " ") + w.text;
    // In a right-to-left paragraph the closing question mark would take the paragraph's direction
    // and stand at the left end, so the order by x position reveals the direction.
    EXPECT_EQ(read, "What color is the sky?") << "the question mark ends the line at the right";
    ASSERT_FALSE(english.empty());
    EXPECT_NEAR(english.front().xMin, margin, 3.0) << "a left-to-right paragraph starts at the left margin";

    const std::vector<Word> mixed = line("HTML");
    ASSERT_FALSE(mixed.empty());
    // After the sort the last word is the rightmost one, where a right-to-left line begins.
    EXPECT_NEAR(mixed.back().xMax, pageWidth - margin, 3.0) << "Hebrew with English inside stays at the right margin";
    EXPECT_GT(mixed.front().xMin, pageWidth / 2);
    EXPECT_NE(c.text(1).find("HTML 5"), std::string::npos);
}

TEST_F(DocxRoundTrip, HeaderRowRepeatsOnEveryPageOfItsTable) {
    const Converted& c = pdf("layout");
    ASSERT_GT(c.pages, 0);
    const std::uint32_t shade = 0x1F3A93;
    int headedPages = 0, plainPages = 0;
    // Page 1 holds only the plain facts; the tables start behind its page break.
    for (int p = 2; p <= c.pages; ++p) {
        const std::string t = c.text(p);
        // At 30 dots per inch a pixel is 2.4 points. The 510.3 points between the margins are
        // about 212 pixels, so three full pixel rows of the header colour already pass the limit
        // of 500.
        const std::size_t shaded = c.render(p, 30).near(shade, 24);
        if (t.find("headed ") != std::string::npos) {
            ++headedPages;
            EXPECT_NE(t.find(str(he::question)), std::string::npos) << "page " << p;
            EXPECT_GT(shaded, 500u) << "page " << p;
        }
        if (t.find("plain ") != std::string::npos) {
            // "plain 0", not "plain 05": the cell reads left to right, and the
            // cell beside it may follow on the line with no blank between.
            static const std::regex rowZero("plain 0(?![0-9])");
            const bool firstPage = std::regex_search(t, rowZero);
            ++plainPages;
            // Comparing two truth values checks both directions: the header must be there on the
            // page with row 0 and must be absent from later ones.
            EXPECT_EQ(t.find(str(he::answer)) != std::string::npos, firstPage) << "page " << p;
            EXPECT_EQ(shaded > 500u, firstPage) << "page " << p << ": " << shaded;
        }
    }
    // With a single page for either table nothing could repeat, and the checks in the loop would
    // prove nothing.
    EXPECT_GE(headedPages, 2);
    EXPECT_GE(plainPages, 2);
    // Rows count from 0, so 69 is the last of the seventy; finding it shows that the table was not
    // cut off.
    EXPECT_NE(c.allText().find("headed 69"), std::string::npos);
    EXPECT_NE(c.allText().find("plain 69"), std::string::npos);
}

TEST_F(DocxRoundTrip, PicturesAtTheirSizesAndBrokenOnesLeftOut) {
    const Converted& c = pdf("pictures");
    ASSERT_EQ(c.pages, 1);
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const std::string list = sh("pdfimages -list '" + c.pdf.string() + "'").out;
    // A multiset ignores the order in which the pictures are listed but still notices one that is
    // drawn twice.
    std::multiset<std::string> got;
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<std::string> cols;
        for (std::string w; f >> w;) cols.push_back(w);
        // Leaves out the heading, the rule below it and entries of another type, such as masks.
        // The object ID fills two columns, which puts the two resolutions at 12 and 13.
        if (cols.size() < 14 || cols[2] != "image") continue;
        got.insert(cols[3] + "x" + cols[4] + " @" + cols[12] + "/" + cols[13]);
    }
    // Pixels over points: 8 px in 144 pt is 4 per inch; the jpeg 16 by 8 px in
    // 72 by 72 pt; the cell's 4 by 2 px in 36 by 36 pt (height = width).
    EXPECT_EQ(got, (std::multiset<std::string>{"8x8 @4/4", "16x8 @16/8", "4x2 @8/4"})) << list;

    // At 36 dots per inch a pixel is 2 points: the red square is 72 pixels wide, the green one 18,
    // and each half of the jpeg 18 by 36. The limits lie below the full areas, for instance 2880
    // of 5184 red pixels, as edges may blend with the paper.
    const auto px = c.render(1, 36);
    EXPECT_GT(px.near(0xE00000, 30), 60u * 60 * 8 / 10) << "the red 2-inch square";
    EXPECT_GT(px.near(0x00B000, 30), 18u * 18 * 8 / 10) << "the green half-inch square";
    // A tolerance of 12 keeps the two greys apart: 52 to 76 for the dark half, 116 to 140 for the
    // other.
    EXPECT_GT(px.near(0x404040, 12), 18u * 36 * 6 / 10) << "the dark half of the jpeg";
    EXPECT_GT(px.near(0x808080, 12), 18u * 36 * 6 / 10) << "the middle-grey half of the jpeg";
    const std::string text = c.text(1);
    EXPECT_NE(text.find(str(he::diploma)), std::string::npos);
    EXPECT_NE(text.find(str(he::team)), std::string::npos);
}

}  // namespace
