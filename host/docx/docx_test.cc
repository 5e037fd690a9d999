/*
 * Exercises the writer that turns a document model into a .docx package, from the smallest piece
 * up to the whole archive. Text escaping comes first, then runs, paragraphs, tables and pictures,
 * whose XML fragments are parsed back into node trees and compared by name, order and attributes.
 * After that come decodeDoc, which reads the model from JSON, and makeDocx, whose archive
 * readPackage unzips and checks part by part. A DocxContext links the XML to the pictures: each
 * accepted picture is appended to its list, and its position there gives the number used in names,
 * ids and relationships, so blocks must be written in body order with one context. The last tests
 * feed random models and a very large one through the same path.
 */
#include "docx.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <random>
#include <regex>

#include "pictures.h"
#include "xml_reader.h"
#include "zip_reader.h"

namespace {

using nlohmann::json;
using testutil::XMLNode;

// These three must equal what the root of document.xml declares; the EmptyDocument test compares
// that root's attributes with the same constants.
constexpr std::string_view nsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view nsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view nsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

// Parses a body fragment inside a root that declares what document.xml's root declares.
XMLNode fragment(const std::string& xml) {
    // Just the prefixes w, r and wp are bound here, so a fragment that uses another prefix has to
    // bring its own declaration.
    auto node = testutil::parseXML("<root xmlns:w=\"" + std::string(nsW) + "\" xmlns:r=\"" + std::string(nsR) +
                                   "\" xmlns:wp=\"" + std::string(nsWp) + "\">" + xml + "</root>");
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The streamed
    // text is evaluated only when the check fails, so error() is not called on a good result.
    // After a failure the caller gets an empty node, which is why many tests assert the child
    // names before they index into children.
    EXPECT_TRUE(node) << node.error() << "\n" << xml;
    return node ? *node : XMLNode{};
}

using Names = std::vector<std::string>;

// Sets nothing but the text, so a test that uses it sees the defaults of DocRun for size, colour
// and weight.
DocRun textRun(std::string text) {
    DocRun r;
    r.text = std::move(text);
    return r;
}

DocCell textCell(std::string text) {
    DocCell c;
    // The outer braces are the list of paragraphs and the inner ones the runs of a paragraph: one
    // paragraph with one run.
    c.paras = {{textRun(std::move(text))}};
    return c;
}

// Bytes whose header reads as a PNG or a JPEG picture, with `tail` after them:
// the writer checks the header and copies the bytes as they are.
std::string pngWith(std::string_view tail) {
    // Built once and shared by later calls. Initialising a function-local static is thread-safe,
    // which matters because the side-by-side test builds its models on several threads.
    static const std::string head = testutil::makePNG(1, 1, [](int, int) { return 0x336699u; });
    return head + std::string(tail);
}

std::string jpegWith(std::string_view tail) {
    static const std::string head = testutil::makeJPEG();
    return head + std::string(tail);
}

// The type is set as well, so the same block can go to tableXML directly or through blockXML,
// which chooses by type.
DocBlock tableOf(std::vector<std::vector<DocCell>> rows) {
    DocBlock b;
    b.t = "table";
    b.rows = std::move(rows);
    return b;
}

// ---------------------------------------------------------------------------
// Text escaping

TEST(XMLText, EscapesMarkupAndReplacesWhatXMLCannotHold) {
    // U+FFFD, the replacement character, as its three UTF-8 bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    // Broken UTF-8 costs one replacement per byte, so the three bytes of an encoded surrogate give
    // three. A well-formed character that XML forbids costs one in all, so the three bytes of
    // U+FFFE give one. Tab, line feed and carriage return become character references, because an
    // XML parser turns a raw carriage return into a line feed. The text with a NUL inside needs
    // its explicit length of 5, or the string would end at the NUL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain text 123", "plain text 123"},
        {"a<b&c>d", "a&lt;b&amp;c&gt;d"},
        {"\"quoted\" 'single'", "&#34;quoted&#34; &#39;single&#39;"},
        {"tab\there", "tab&#x9;here"},
        {"line\nfeed\rreturn", "line&#xA;feed&#xD;return"},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},  // Hebrew, unchanged
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                                   // U+1F600, four bytes
        {"\xEF\xBF\xBD", fffd},                                                     // U+FFFD itself
        {"\x7F\xC2\x85", "\x7F\xC2\x85"},                                           // DEL and NEL are allowed
        {std::string("nul\0!", 5), "nul" + fffd + "!"},
        {"\x01\x08\x0B\x0C\x1F", fffd + fffd + fffd + fffd + fffd},
        {"\xEF\xBF\xBE|\xEF\xBF\xBF", fffd + "|" + fffd},                             // U+FFFE, U+FFFF
        {"\xFF", fffd},
        {"\xC3(", fffd + "("},                                                      // lead byte without follower
        {"x\xE2\x82", "x" + fffd + fffd},                                           // cut short at the end
        {"\xC0\x80", fffd + fffd},                                                  // overlong NUL
        {"\xE0\x80\xAF", fffd + fffd + fffd},                                       // overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},                                       // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},                            // past U+10FFFF
        {"\x80<", fffd + "&lt;"},                                                   // lone follower, then markup
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(xmlText(in), want) << testing::PrintToString(in);
}

TEST(XMLText, AnyBytesGiveValidCharacterData) {
    // A fixed seed, and the standard fixes the sequence of mt19937, so a failing string comes up
    // again on the next run.
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 39, so the empty string is among the inputs.
        std::string s(rng() % 40, '\0');
        // One byte in four is drawn from 0x00 to 0x1F and the others from the full range. Control
        // characters, most of which XML forbids, therefore turn up far more often than in plain
        // random bytes.
        for (char& c : s) c = static_cast<char>(rng() % 4 == 0 ? rng() % 0x20 : rng() & 0xFF);
        const std::string out = xmlText(s);
        // Checked before parsing, so that a bad byte sequence is reported as such and not as a
        // parse error.
        ASSERT_TRUE(testutil::validUTF8(out)) << testing::PrintToString(s);
        auto node = testutil::parseXML("<t>" + out + "</t>");
        ASSERT_TRUE(node) << node.error() << " for " << testing::PrintToString(s);
        // A second opinion on the input, made with the test's own decoder and not with the writer,
        // decides whether the text has to survive untouched.
        bool allowed = true;  // valid UTF-8 of characters XML allows
        for (std::size_t k = 0; allowed && k < s.size();) {
            auto [c, n] = testutil::decodeUTF8(s, k);
            // A length of 0 means nothing could be decoded at k. It clears the flag, which also
            // ends the loop, so k cannot stand still for ever.
            allowed = n > 0 && testutil::xmlCharAllowed(c);
            k += n;
        }
        // Strings that had something replaced are checked just for being well-formed here; their
        // exact output is covered by the table in the test above.
        if (allowed) {
            EXPECT_EQ(node->text, s);  // reads back unchanged
        }
    }
}

// ---------------------------------------------------------------------------
// Runs

TEST(RunXML, PropertiesAndSize) {
    // One run and what its w:rPr must hold. The size is compared as written, in half-points, so 12
    // points read "24".
    struct Case {
        const char* what;
        DocRun run;
        std::int64_t defaultSize;
        Names props;  // children of w:rPr, in order
        std::string size;
        std::string color;  // "<none>" when no w:color
    };
    auto run = [](bool b, std::string color, std::int64_t size) {
        DocRun r = textRun("x");
        r.b = b;
        r.color = std::move(color);
        r.size = size;
        return r;
    };
    // The names are compared as a list, so their order counts too. w:rtl is there although the
    // text is a Latin "x": runXML called without a direction writes a right-to-left run, and it is
    // paraXMLKeep that leaves the mark out for left-to-right paragraphs.
    const Names plain = {"w:rFonts", "w:sz", "w:szCs", "w:rtl"};
    const Names colored = {"w:rFonts", "w:color", "w:sz", "w:szCs", "w:rtl"};
    // Sizes 1 and 96 are taken as they are, while 0, -4 and 97 fall back to the default passed in:
    // 97 with a default of 22 gives "44". A colour needs exactly six hexadecimal digits and keeps
    // its letter case; for anything else here w:color is left out altogether, not replaced.
    const std::vector<Case> cases = {
        {"defaults", run(false, "", 0), 12, plain, "24", "<none>"},
        {"size 0 takes the default", run(false, "", 0), 15, plain, "30", "<none>"},
        {"size 97 takes the default", run(false, "", 97), 22, plain, "44", "<none>"},
        {"size -4 takes the default", run(false, "", -4), 11, plain, "22", "<none>"},
        {"size 96", run(false, "", 96), 12, plain, "192", "<none>"},
        {"size 1", run(false, "", 1), 12, plain, "2", "<none>"},
        {"bold", run(true, "", 0), 12, {"w:rFonts", "w:b", "w:bCs", "w:sz", "w:szCs", "w:rtl"}, "24", "<none>"},
        {"colour upper case", run(false, "0F5132", 0), 12, colored, "24", "0F5132"},
        {"colour lower case kept", run(false, "a1b2c3", 0), 12, colored, "24", "a1b2c3"},
        {"bold and colour", run(true, "FfFfFf", 10), 12,
         {"w:rFonts", "w:b", "w:bCs", "w:color", "w:sz", "w:szCs", "w:rtl"}, "20", "FfFfFf"},
        {"leading #", run(false, "#A1B2C3", 0), 12, plain, "24", "<none>"},
        {"seven digits", run(false, "A1B2C3D", 0), 12, plain, "24", "<none>"},
        {"five digits", run(false, "A1B2C", 0), 12, plain, "24", "<none>"},
        {"not hexadecimal", run(false, "12345G", 0), 12, plain, "24", "<none>"},
        {"colour name", run(false, "yellow", 0), 12, plain, "24", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each case, so that the check for no pictures at the end speaks of this
        // run alone.
        DocxContext ctx;
        const XMLNode root = fragment(runXML(ctx, c.defaultSize, c.run));
        // Has to stop the test on failure, since the next line takes the first child.
        ASSERT_EQ(root.childNames(), Names{"w:r"});
        const XMLNode& r = root.children[0];
        const XMLNode* rPr = r.child("w:rPr");
        ASSERT_NE(rPr, nullptr);
        EXPECT_EQ(rPr->childNames(), c.props);
        const XMLNode* fonts = rPr->child("w:rFonts");
        EXPECT_EQ(fonts->attrNames(), (Names{"w:ascii", "w:hAnsi", "w:cs"}));
        for (const char* slot : {"w:ascii", "w:hAnsi", "w:cs"}) EXPECT_EQ(fonts->attrOr(slot), "Arial");
        EXPECT_EQ(rPr->child("w:sz")->attrOr("w:val"), c.size);
        // w:szCs is the size Word uses for complex scripts such as Hebrew. If it differed from
        // w:sz, Hebrew and Latin letters of one run would come out in different sizes.
        EXPECT_EQ(rPr->child("w:szCs")->attrOr("w:val"), c.size);
        const XMLNode* color = rPr->child("w:color");
        EXPECT_EQ(color ? color->attrOr("w:val") : "<none>", c.color);
        EXPECT_TRUE(ctx.pics.empty());
    }
}

// A line feed becomes a w:br between two w:t, so n line feeds give n + 1 texts, empty ones
// included: "\n\n\nx" gives four w:t and three w:br. Even an empty run keeps one w:t. A carriage
// return is no break and stays in the text.
TEST(RunXML, LinesBecomeBreaks) {
    struct Case {
        std::string text;
        Names children;  // of w:r after w:rPr
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {"w:t"}, {""}},
        {"one line", {"w:t"}, {"one line"}},
        {"a\nb", {"w:t", "w:br", "w:t"}, {"a", "b"}},
        {"\n", {"w:t", "w:br", "w:t"}, {"", ""}},
        {"\n\n\nx", {"w:t", "w:br", "w:t", "w:br", "w:t", "w:br", "w:t"}, {"", "", "", "x"}},
        {"  spaced  \r\nnext", {"w:t", "w:br", "w:t"}, {"  spaced  \r", "next"}},
        {"<&>", {"w:t"}, {"<&>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        DocxContext ctx;
        const std::string xml = runXML(ctx, 12, textRun(c.text));
        const XMLNode root = fragment(xml);
        ASSERT_EQ(root.children.size(), 1u);
        Names names = root.children[0].childNames();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "w:rPr");
        // w:rPr has been checked to come first; what remains is the content in the order of the
        // lines.
        names.erase(names.begin());
        EXPECT_EQ(names, c.children);
        std::vector<std::string> lines;
        for (const XMLNode* t : root.all("w:t")) {
            // Without this attribute Word drops blanks at the ends of a text, and "  spaced  "
            // would lose its own.
            EXPECT_EQ(t->attrOr("xml:space"), "preserve");
            lines.push_back(t->text);
        }
        EXPECT_EQ(lines, c.lines);
        // A w:br with no type is a line break. With w:type="page" it would start a new page, as
        // the block of type "break" does.
        for (const XMLNode* br : root.all("w:br")) EXPECT_TRUE(br->attrs.empty());
    }
    DocxContext ctx;
    // Looks at the raw string, because the parsed tree above already has the escapes undone and
    // cannot show how they were written.
    EXPECT_NE(runXML(ctx, 12, textRun("<&")).find(">&lt;&amp;</w:t>"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Paragraphs and blocks

TEST(ParaXMLKeep, ExactForm) {
    DocxContext ctx;
    DocRun r = textRun("\u05d0");
    r.b = true;
    // The arguments after the runs are style, alignment, default size in points, space after in
    // points, and keep with next. Word counts sizes in half-points and spacing in twentieths of a
    // point, so 15 becomes "30" and 6 becomes "120".
    EXPECT_EQ(paraXMLKeep(ctx, {r}, "Heading2", "center", 15, 6, true),
              "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/><w:keepNext/><w:bidi/>"
              "<w:spacing w:before=\"0\" w:after=\"120\"/><w:jc w:val=\"center\"/></w:pPr>"
              "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/><w:b/><w:bCs/>"
              "<w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/><w:rtl/></w:rPr>"
              "<w:t xml:space=\"preserve\">\u05d0</w:t></w:r></w:p>");
    // An empty style and alignment and a false keep leave their elements out, while w:spacing is
    // written even for 0, so that the default space after from styles.xml does not apply.
    EXPECT_EQ(paraXMLKeep(ctx, {}, "", "", 12, 0, false),
              "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr></w:p>");
    // Text that begins in a left-to-right script: the document's right-to-left
    // default turned off, runs without it.
    EXPECT_EQ(paraXMLKeep(ctx, {textRun("a")}, "", "", 12, 6, false),
              "<w:p><w:pPr><w:bidi w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"120\"/></w:pPr>"
              "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
              "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>"
              "<w:t xml:space=\"preserve\">a</w:t></w:r></w:p>");
}

// The first character with a strong direction, looked for across all runs of the paragraph,
// decides. Digits, signs and blanks are passed over, so "10. " followed by "Name the planet" is
// left to right. Text with no strong character keeps the right-to-left default. What stands
// between U+2066 and U+2069 is an isolate and is passed over too, as in the Unicode bidirectional
// algorithm.
TEST(ParaXMLKeep, DirectionFromTheFirstStrongCharacterOfItsRuns) {
    const std::string sky = "\u05e9\u05de\u05d9\u05dd";  // Hebrew: sky
    struct Case {
        const char* what;
        std::vector<DocRun> runs;
        bool leftToRight;
    };
    DocRun picture;
    picture.img = "data:image/png;base64,iVBORw0KGgo=";
    const std::vector<Case> cases = {
        {"an English question", {textRun("What color is the " + std::string("sky?"))}, true},
        {"a Hebrew question", {textRun("\u05de\u05d4 \u05e6\u05d1\u05e2 \u05d4" + sky + "?")}, false},
        {"Hebrew with an English word inside", {textRun("\u05de\u05d4 \u05d6\u05d4 blue?")}, false},
        {"Hebrew with a number first", {textRun("7 " + sky)}, false},
        {"English with a number first", {textRun("7 colors of the rainbow")}, true},
        {"no letter at all", {textRun("1 + 1 = ?")}, false},
        {"empty", {}, false},
        {"English after a run of digits", {textRun("10. "), textRun("Name the planet")}, true},
        {"Hebrew after a run of signs", {textRun("\u2022 "), textRun(sky + " blue")}, false},
        {"a picture first counts for nothing", {picture, textRun("Paris")}, true},
        {"English in an isolate, then Hebrew", {textRun("\u2066Paris\u2069 " + sky)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocxContext ctx;
        const XMLNode root = fragment(paraXMLKeep(ctx, c.runs, "", "", 12, 6, false));
        const XMLNode* bidi = root.children[0].child("w:pPr")->child("w:bidi");
        ASSERT_NE(bidi, nullptr);
        // w:bidi without a value means on. It is written in both directions, and "0" is needed to
        // switch off the default that styles.xml sets for the document.
        EXPECT_EQ(bidi->attrOr("w:val"), c.leftToRight ? "0" : "<none>");
        EXPECT_EQ(root.all("w:jc").size(), 0u) << "each starts at its own side";
        // The runs follow the paragraph as a whole: w:rtl is in each of them or in none, whatever
        // script a single run holds.
        for (const XMLNode* rPr : root.all("w:rPr")) EXPECT_EQ(rPr->child("w:rtl") == nullptr, c.leftToRight);
    }
}

TEST(ParaXMLKeep, AlignmentOnlyForExactlyCenter) {
    // The word is compared exactly, so another letter case or a leading blank counts as no
    // alignment, and so do "right" and "both".
    for (const char* align : {"", "Center", "CENTER", "centre", "right", "left", " center", "both"}) {
        DocxContext ctx;
        const XMLNode root = fragment(paraXMLKeep(ctx, {textRun("x")}, "", align, 12, 6, false));
        EXPECT_EQ(root.all("w:jc").size(), 0u) << align;
    }
}

// What the tests want to know of a paragraph, as the raw attribute strings. describeParagraph
// fills it by position, so a change in the order of the fields has to be made there as well.
struct BlockExpect {
    std::string style;  // "<none>" when no w:pStyle
    bool keepNext;
    std::string after;
    std::string size;  // of the first run
    bool centred;
};

// Also checks two things that hold for the paragraphs passed to it: no space before, and w:bidi
// present in one form or the other. It needs a paragraph with w:pPr and w:spacing, so it does not
// fit the page-break paragraph, which has no w:spacing.
BlockExpect describeParagraph(const XMLNode& p) {
    const XMLNode* pPr = p.child("w:pPr");
    const XMLNode* style = pPr->child("w:pStyle");
    const XMLNode* sz = p.all("w:sz").empty() ? nullptr : p.all("w:sz")[0];
    EXPECT_EQ(pPr->child("w:spacing")->attrOr("w:before"), "0");
    EXPECT_NE(pPr->child("w:bidi"), nullptr);
    // Centred is taken from w:jc being there at all; the tests of paraXMLKeep show that "center"
    // is what brings it.
    return {style ? style->attrOr("w:val") : "<none>", pPr->child("w:keepNext") != nullptr,
            pPr->child("w:spacing")->attrOr("w:after"), sz ? sz->attrOr("w:val") : "<none>",
            pPr->child("w:jc") != nullptr};
}

// The blocks start as JSON and pass through decodeDoc, so the key names and the defaults for
// missing keys are covered together with the XML.
TEST(BlockXML, ParagraphsAndHeadings) {
    struct Case {
        const char* what;
        json block;
        BlockExpect want;
    };
    // In a "p", a missing or negative space falls back to 6 points, "120", and 10 gives "200". The
    // largest 64-bit value times 20 no longer fits 64 bits and must still be written in full, not
    // wrapped. Headings have their own size and space: 22 and 8 points for h1, 15 and 6 for h2.
    // They ignore space and keep but obey align and a run's own size, so 9 gives "18". They show
    // no w:keepNext of their own because their styles carry it.
    const std::vector<Case> cases = {
        {"p defaults", {{"t", "p"}, {"runs", {{{"text", "x"}}}}}, {"<none>", false, "120", "24", false}},
        {"p space 2", {{"t", "p"}, {"space", 2}, {"runs", {{{"text", "x"}}}}}, {"<none>", false, "40", "24", false}},
        {"p space 10, keep, centred", {{"t", "p"}, {"space", 10}, {"keep", true}, {"align", "center"}, {"runs", {{{"text", "x"}}}}},
         {"<none>", true, "200", "24", true}},
        {"p negative space", {{"t", "p"}, {"space", -3}, {"runs", {{{"text", "x"}}}}}, {"<none>", false, "120", "24", false}},
        {"p huge space", {{"t", "p"}, {"space", 9223372036854775807LL}, {"runs", {{{"text", "x"}}}}},
         {"<none>", false, "184467440737095516140", "24", false}},
        {"h1", {{"t", "h1"}, {"runs", {{{"text", "x"}}}}}, {"Heading1", false, "160", "44", false}},
        {"h1 ignores space and keep", {{"t", "h1"}, {"space", 30}, {"keep", true}, {"align", "center"}, {"runs", {{{"text", "x"}}}}},
         {"Heading1", false, "160", "44", true}},
        {"h2", {{"t", "h2"}, {"runs", {{{"text", "x"}}}}}, {"Heading2", false, "120", "30", false}},
        {"h2 run size of its own", {{"t", "h2"}, {"keep", true}, {"runs", {{{"text", "x"}, {"size", 9}}}}},
         {"Heading2", false, "120", "18", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the nested braces of the JSON values the innermost pair is a key with its value, the
        // next level the object, and the outer one the array.
        auto doc = decodeDoc(json{{"blocks", {c.block}}});
        ASSERT_TRUE(doc);
        DocxContext ctx;
        const XMLNode root = fragment(blockXML(ctx, doc->blocks[0]));
        ASSERT_EQ(root.childNames(), Names{"w:p"});
        const BlockExpect got = describeParagraph(root.children[0]);
        EXPECT_EQ(got.style, c.want.style);
        EXPECT_EQ(got.keepNext, c.want.keepNext);
        EXPECT_EQ(got.after, c.want.after);
        EXPECT_EQ(got.size, c.want.size);
        EXPECT_EQ(got.centred, c.want.centred);
    }
}

// Block types are matched exactly. A type that is not known writes nothing, even when the block
// has runs and rows, and raises no error. A "break" leaves its runs unread and gives a paragraph
// with nothing but the page break.
TEST(BlockXML, BreakAndUnknownTypes) {
    DocxContext ctx;
    DocBlock b;
    b.t = "break";
    b.runs = {textRun("ignored")};
    EXPECT_EQ(blockXML(ctx, b), "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:br w:type=\"page\"/></w:r></w:p>");
    for (const char* t : {"", "P", "H1", "h3", "img", "Table", "break "}) {
        DocBlock u;
        u.t = t;
        u.runs = {textRun("x")};
        u.rows = {{textCell("x")}};
        EXPECT_EQ(blockXML(ctx, u), "") << t;
    }
}

// ---------------------------------------------------------------------------
// Tables

std::vector<std::string> gridWidths(const XMLNode& tbl) {
    std::vector<std::string> w;
    for (const XMLNode* col : tbl.child("w:tblGrid")->kids("w:gridCol")) w.push_back(col->attrOr("w:w"));
    return w;
}

// The table is 10200 twentieths of a point wide, so a share in per cent is multiplied by 102: 55
// gives 5610. A share that is missing, zero or negative takes an equal part, 10200 / 3 = 3400,
// without regard to what the other columns take. For seven columns 10200 / 7 is cut to 1457, a
// total of 10199. Shares are not scaled to add up to 100, those beyond the last column are
// dropped, and the product may exceed 64 bits.
TEST(TableXML, ColumnWidths) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> widths;
        std::size_t columns;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"shares in per cent", {10, 55, 35}, 3, {"1020", "5610", "3570"}},
        {"no widths, four columns", {}, 4, {"2550", "2550", "2550", "2550"}},
        {"remainder dropped", {}, 7, std::vector<std::string>(7, "1457")},
        {"zero and negative shares fall back", {0, -5, 50}, 3, {"3400", "3400", "5100"}},
        {"fewer shares than columns", {30}, 3, {"3060", "3400", "3400"}},
        {"more shares than columns", {50, 50, 50}, 2, {"5100", "5100"}},
        {"not scaled to the table", {200}, 1, {"20400"}},
        {"huge share written exactly", {9223372036854775807LL}, 1, {"940783947759187132314"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of columns comes from the cells of the row and not from the list of shares,
        // which may be shorter or longer.
        std::vector<DocCell> row(c.columns, textCell("x"));
        DocBlock t = tableOf({row});
        t.widths = c.widths;
        DocxContext ctx;
        const XMLNode root = fragment(tableXML(ctx, t));
        ASSERT_EQ(root.childNames(), (Names{"w:tbl", "w:p"}));
        const XMLNode& tbl = root.children[0];
        EXPECT_EQ(gridWidths(tbl), c.want);
        std::vector<std::string> cellWidths;
        for (const XMLNode* tcW : tbl.all("w:tcW")) {
            cellWidths.push_back(tcW->attrOr("w:w"));
            EXPECT_EQ(tcW->attrOr("w:type"), "dxa");
        }
        // Word reads a width from the grid and another from each cell, so both have to say the
        // same.
        EXPECT_EQ(cellWidths, c.want);
    }
}

// The longest row sets the number of columns. The second row has two cells of three and gets the
// third at its end, so the cells it has stay in their places.
TEST(TableXML, ShortRowsArePaddedWithEmptyCells) {
    DocBlock t = tableOf({{textCell("a1"), textCell("a2"), textCell("a3")},
                          {textCell("b1"), textCell("b2")},
                          {textCell("c1"), textCell("c2"), textCell("c3")}});
    t.widths = {20, 30, 50};
    DocxContext ctx;
    const XMLNode root = fragment(tableXML(ctx, t));
    const auto rows = root.children[0].kids("w:tr");
    ASSERT_EQ(rows.size(), 3u);
    for (const XMLNode* tr : rows) EXPECT_EQ(tr->kids("w:tc").size(), 3u);
    const XMLNode* missing = rows[1]->kids("w:tc")[2];
    // The added cell takes the width of its column, 50 × 102 = 5100, not an equal share.
    EXPECT_EQ(missing->child("w:tcPr")->child("w:tcW")->attrOr("w:w"), "5100");
    // A cell must hold at least one paragraph for Word to accept the file, so the padding is an
    // empty paragraph and not an empty w:tc.
    ASSERT_EQ(missing->kids("w:p").size(), 1u);
    EXPECT_TRUE(missing->all("w:r").empty());
    EXPECT_EQ(rows[1]->kids("w:tc")[1]->allText(), "b2");
}

// Neither widths nor a header flag make a column: with no cell in any row there is nothing to
// divide the width by. The result is empty, without even the paragraph that otherwise follows a
// table.
TEST(TableXML, NoCellsWritesNothing) {
    DocxContext ctx;
    EXPECT_EQ(tableXML(ctx, tableOf({})), "");
    EXPECT_EQ(tableXML(ctx, tableOf({{}, {}, {}})), "");
    DocBlock t = tableOf({});
    t.widths = {50, 50};
    t.head = true;
    EXPECT_EQ(blockXML(ctx, t), "");
}

TEST(TableXML, TablePropertiesAndTrailingParagraph) {
    // Just the exact word "dashed" gives dashed lines. The other values, "Dashed" and the empty
    // string among them, give single ones.
    for (const char* border : {"dashed", "single", "Dashed", "", "dotted"}) {
        SCOPED_TRACE(border);
        DocBlock t = tableOf({{textCell("x"), textCell("y")}});
        t.border = border;
        DocxContext ctx;
        const XMLNode root = fragment(tableXML(ctx, t));
        ASSERT_EQ(root.childNames(), (Names{"w:tbl", "w:p"}));
        const XMLNode& tbl = root.children[0];
        // The names are compared in order, since the file format prescribes a sequence for the
        // children of a table and of its properties.
        EXPECT_EQ(tbl.childNames(), (Names{"w:tblPr", "w:tblGrid", "w:tr"}));
        const XMLNode* pr = tbl.child("w:tblPr");
        EXPECT_EQ(pr->childNames(), (Names{"w:bidiVisual", "w:tblW", "w:tblBorders", "w:tblLayout", "w:tblCellMar"}));
        // decltype of the member gives the type of attrs as declared, without the const of the
        // pointer, so the expected attributes can be listed in braces.
        EXPECT_EQ(pr->child("w:tblW")->attrs, (decltype(pr->attrs){{"w:w", "10200"}, {"w:type", "dxa"}}));
        const XMLNode* borders = pr->child("w:tblBorders");
        EXPECT_EQ(borders->childNames(),
                  (Names{"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}));
        const std::string line = std::string(border) == "dashed" ? "dashed" : "single";
        for (const auto& edge : borders->children)
            EXPECT_EQ(edge.attrs, (decltype(edge.attrs){
                                      {"w:val", line}, {"w:sz", "6"}, {"w:space", "0"}, {"w:color", "9A9A9A"}}));
        // With a fixed layout Word keeps the widths of the grid and does not widen a column for
        // long content.
        EXPECT_EQ(pr->child("w:tblLayout")->attrOr("w:type"), "fixed");
        const XMLNode* mar = pr->child("w:tblCellMar");
        EXPECT_EQ(mar->childNames(), (Names{"w:top", "w:left", "w:bottom", "w:right"}));
        std::vector<std::string> margins;
        for (const auto& m : mar->children) {
            margins.push_back(m.attrOr("w:w"));
            EXPECT_EQ(m.attrOr("w:type"), "dxa");
        }
        // Top, left, bottom and right: 3 points above and below a cell's text and 5 points at its
        // sides.
        EXPECT_EQ(margins, (std::vector<std::string>{"60", "100", "60", "100"}));
        // The empty paragraph behind the table: 4 pt after, nothing else.
        const XMLNode& after = root.children[1];
        EXPECT_EQ(after.child("w:pPr")->childNames(), (Names{"w:bidi", "w:spacing"}));
        EXPECT_EQ(after.child("w:pPr")->child("w:spacing")->attrOr("w:after"), "80");
        // No run at all: the paragraph is there to stand behind the table, not to show anything.
        EXPECT_EQ(after.childNames(), Names{"w:pPr"});
    }
}

// The flags are tried off, all on, and with a negative height, on a table that mixes a good and a
// bad shade, a cell of two paragraphs, a cell of none, and a last row one cell short. The expected
// children are then worked out for each row and cell.
TEST(TableXML, RowAndCellFlags) {
    DocCell shaded = textCell("h");
    shaded.shade = "1a2B3c";
    DocCell badShade = textCell("h");
    // Shades follow the same rule as run colours: six digits without a leading "#", or no w:shd.
    badShade.shade = "#1A2B3C";
    DocCell twoParas;
    twoParas.paras = {{textRun("first")}, {textRun("second")}};
    DocCell noParas;
    const std::vector<std::vector<DocCell>> rows = {{shaded, badShade}, {twoParas, noParas}, {textCell("z")}};

    struct Case {
        const char* what;
        bool head, keep, center;
        std::int64_t height;
    };
    for (const Case& c : std::vector<Case>{{"none", false, false, false, 0},
                                           {"all", true, true, true, 18},
                                           {"negative height", false, true, false, -5}}) {
        SCOPED_TRACE(c.what);
        DocBlock t = tableOf(rows);
        t.head = c.head;
        t.keep = c.keep;
        t.center = c.center;
        t.height = c.height;
        DocxContext ctx;
        const XMLNode root = fragment(tableXML(ctx, t));
        const auto trs = root.children[0].kids("w:tr");
        ASSERT_EQ(trs.size(), 3u);
        for (std::size_t r = 0; r < trs.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            const XMLNode* trPr = trs[r]->child("w:trPr");
            // Present in every row whatever the flags are; it stops Word from splitting a row
            // between two pages.
            Names want = {"w:cantSplit"};
            // Marks the row that Word repeats on top of each page the table reaches, so the first
            // row alone carries it.
            if (c.head && r == 0) want.push_back("w:tblHeader");
            if (c.height > 0) want.push_back("w:trHeight");
            EXPECT_EQ(trPr->childNames(), want);
            // A height of 18 points is written as 360. With "atLeast" the row still grows for
            // longer content, and a height of 0 or below writes no w:trHeight.
            if (c.height > 0) {
                EXPECT_EQ(trPr->child("w:trHeight")->attrs,
                          (decltype(trPr->attrs){{"w:val", std::to_string(c.height * 20)}, {"w:hRule", "atLeast"}}));
            }
            const auto tcs = trs[r]->kids("w:tc");
            // Two cells in the last row as well, which was given one.
            ASSERT_EQ(tcs.size(), 2u);
            for (std::size_t k = 0; k < tcs.size(); ++k) {
                const XMLNode* tcPr = tcs[k]->child("w:tcPr");
                Names props = {"w:tcW"};
                // Just the first cell has a shade that is accepted; the one beside it and the
                // padding cell have none.
                if (r == 0 && k == 0) props.push_back("w:shd");
                if (c.center) props.push_back("w:vAlign");
                EXPECT_EQ(tcPr->childNames(), props);
                if (c.center) {
                    EXPECT_EQ(tcPr->child("w:vAlign")->attrOr("w:val"), "center");
                }
                const auto paras = tcs[k]->kids("w:p");
                ASSERT_FALSE(paras.empty());
                for (const XMLNode* p : paras) {
                    const BlockExpect got = describeParagraph(*p);
                    EXPECT_EQ(got.style, "<none>");
                    // Keep ties each row to the next one, and the last row is left free, or the
                    // table would also hold on to whatever follows it. With three rows, rows 0 and
                    // 1 have w:keepNext. Writing r + 1 < size avoids subtracting from an unsigned
                    // size.
                    EXPECT_EQ(got.keepNext, c.keep && r + 1 < trs.size());
                    EXPECT_EQ(got.after, "40");
                    // The one flag centres both ways: w:vAlign on the cell and w:jc on its
                    // paragraphs.
                    EXPECT_EQ(got.centred, c.center);
                    // The empty paragraph of a cell without content has no run to take a size
                    // from; elsewhere the default inside tables is 11 points, "22".
                    if (!p->all("w:r").empty()) {
                        EXPECT_EQ(got.size, "22");
                    }
                }
            }
        }
        const XMLNode* shd = trs[0]->kids("w:tc")[0]->child("w:tcPr")->child("w:shd");
        EXPECT_EQ(shd->attrs, (decltype(shd->attrs){{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", "1a2B3c"}}));
        // Paragraphs of a cell stay separate, while a cell that has none still gets one.
        EXPECT_EQ(trs[1]->kids("w:tc")[0]->kids("w:p").size(), 2u);
        EXPECT_EQ(trs[1]->kids("w:tc")[1]->kids("w:p").size(), 1u);
        EXPECT_EQ(trs[2]->kids("w:tc")[0]->allText(), "z");
        // The paragraph behind the table never keeps with the next.
        EXPECT_EQ(root.children[1].child("w:pPr")->child("w:keepNext"), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Pictures

TEST(PicXML, AddressesThatAreUsedOrLeftOut) {
    // A real picture is needed here, because the bytes are checked against the kind the address
    // names: a PNG called jpeg is left out, and so is the reverse.
    const std::string png = testutil::makePNG(2, 2, [](int, int) { return 0xFF0000u; });
    struct Case {
        const char* what;
        std::string img;
        std::string ext;  // empty: left out
    };
    // An address has to start with exactly one of two prefixes, for png or jpeg, followed by
    // strict base64: standard alphabet, full groups of four, padding at the end alone, no blanks
    // or line feeds. Note that "jpeg" in the address turns into the extension "jpg".
    const std::vector<Case> cases = {
        {"png", testutil::pngAddress(png), "png"},
        {"jpeg", testutil::jpegAddress(jpegWith("")), "jpg"},
        {"PNG bytes called jpeg", testutil::jpegAddress(png), ""},
        {"JPEG bytes called png", testutil::pngAddress(jpegWith("")), ""},
        {"bytes that are no picture", testutil::pngAddress("not a picture at all"), ""},
        {"gif", "data:image/gif;base64,R0lGODlh", ""},
        {"jpg is not a kind", "data:image/jpg;base64,QUJD", ""},
        {"upper-case kind", "data:image/PNG;base64,QUJD", ""},
        {"nothing after the comma", "data:image/png;base64,", ""},
        {"line feed inside", "data:image/png;base64,QUJD\nQUJD", ""},
        {"line feed at the end", "data:image/png;base64,QUJD\n", ""},
        {"not at the start", " data:image/png;base64,QUJD", ""},
        {"no base64 marker", "data:image/png,QUJD", ""},
        {"character outside the alphabet", "data:image/png;base64,QU!D", ""},
        {"URL-safe alphabet", "data:image/png;base64,-_-_", ""},
        {"missing padding", "data:image/png;base64,QUI", ""},
        {"padding in the middle", "data:image/png;base64,QQ==QUJD", ""},
        {"only padding", "data:image/png;base64,====", ""},
        {"three padding characters", "data:image/png;base64,Q===", ""},
        {"blank inside", "data:image/png;base64,QUJD QUJD", ""},
        {"plain text", "picture.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocxContext ctx;
        // The text is set to show that a run with an address counts as a picture run. When the
        // picture is left out the result is an empty string, and the text does not take its place.
        DocRun r = textRun("text of a picture run is never written");
        r.img = c.img;
        const std::string xml = runXML(ctx, 12, r);
        EXPECT_EQ(xml.find("never written"), std::string::npos);
        if (c.ext.empty()) {
            EXPECT_EQ(xml, "");
            // A picture that is left out must not enter the list either, or it would use up a
            // number and add a file that nothing points to.
            EXPECT_TRUE(ctx.pics.empty());
        } else {
            ASSERT_EQ(ctx.pics.size(), 1u);
            EXPECT_EQ(ctx.pics[0].ext, c.ext);
            EXPECT_FALSE(fragment(xml).all("wp:inline").empty());
        }
    }
}

TEST(PicXML, Base64DecodesExactly) {
    std::mt19937 rng(3);
    // Forty lengths in a row cover each remainder of division by 3 many times, and with it base64
    // endings with no, one and two padding characters.
    for (std::size_t n = 1; n <= 40; ++n) {
        std::string tail(n, '\0');
        for (char& c : tail) c = static_cast<char>(rng() & 0xFF);
        const std::string bytes = pngWith(tail);
        DocxContext ctx;
        DocRun r;
        r.img = testutil::pngAddress(bytes);
        // The XML is not looked at here; what matters is the entry the call adds to the context.
        picXML(ctx, r);
        ASSERT_EQ(ctx.pics.size(), 1u) << n;
        EXPECT_EQ(ctx.pics[0].data, bytes) << n;
    }
}

// Widths from 1 to 500 points are taken, anything else becomes 80. Heights from 1 to 700 are
// taken, anything else becomes the width already settled on. So 600 by 0 gives 80 by 80, 100 by
// 800 gives 100 by 100, and -5 by 10 gives 80 by 10.
TEST(PicXML, Sizes) {
    struct Case {
        std::int64_t w, h;
        std::int64_t wantW, wantH;  // points
    };
    const std::vector<Case> cases = {
        {0, 0, 80, 80},     {600, 0, 80, 80},   {100, 800, 100, 100}, {500, 700, 500, 700},
        {1, 1, 1, 1},       {501, 701, 80, 80}, {-5, 10, 80, 10},     {120, 0, 120, 120},
        {120, -1, 120, 120}, {30, 700, 30, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "w " << c.w << " h " << c.h);
        DocxContext ctx;
        DocRun r;
        r.img = testutil::pngAddress(pngWith(""));
        r.w = c.w;
        r.h = c.h;
        const XMLNode root = fragment(picXML(ctx, r));
        // Drawings are measured in units of 1/12700 point, so 80 points are written as 1016000.
        const std::string cx = std::to_string(c.wantW * 12700), cy = std::to_string(c.wantH * 12700);
        const XMLNode* extent = root.all("wp:extent").at(0);
        EXPECT_EQ(extent->attrs, (decltype(extent->attrs){{"cx", cx}, {"cy", cy}}));
        // The size stands twice in a drawing, once for the place it takes in the line and once for
        // the picture itself; the two must agree.
        const XMLNode* ext = root.all("a:ext").at(0);
        EXPECT_EQ(ext->attrs, (decltype(ext->attrs){{"cx", cx}, {"cy", cy}}));
    }
}

// Five runs, of which the second and the fourth are usable pictures. They must come out as numbers
// 1 and 2, without gaps for the two that are left out.
TEST(PicXML, StructureAndNumbering) {
    const std::string png = testutil::makePNG(1, 1, [](int, int) { return 0u; });
    const std::string jpeg = testutil::makeJPEG();
    std::vector<DocRun> runs(5);
    runs[0].img = "data:image/png;base64,@@@@";  // undecodable: no number
    runs[1].img = testutil::pngAddress(png);
    runs[2].img = "data:image/gif;base64,QUJD";  // not ours: no number
    runs[3].img = testutil::jpegAddress(jpeg);
    runs[4] = textRun("text between");
    DocxContext ctx;
    std::string xml;
    // One context for all runs, since the numbering goes on from the pictures it already holds.
    for (const DocRun& r : runs) xml += runXML(ctx, 12, r);
    const XMLNode root = fragment(xml);  // a: and pic: must be declared where they are used

    ASSERT_EQ(ctx.pics.size(), 2u);
    EXPECT_EQ(ctx.pics[0].ext, "png");
    EXPECT_EQ(ctx.pics[0].data, png);
    EXPECT_EQ(ctx.pics[1].ext, "jpg");
    EXPECT_EQ(ctx.pics[1].data, jpeg);

    const auto inlines = root.all("wp:inline");
    ASSERT_EQ(inlines.size(), 2u);
    for (std::size_t i = 0; i < inlines.size(); ++i) {
        // The number is the place in ctx.pics counted from 1, and it ties everything together: the
        // first picture has id 1, the name "pic1.png" and the relationship "img1".
        const std::string n = std::to_string(i + 1);
        const std::string ext = i == 0 ? "png" : "jpg";
        const XMLNode& in = *inlines[i];
        EXPECT_EQ(in.attrs, (decltype(in.attrs){{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}}));
        EXPECT_EQ(in.childNames(), (Names{"wp:extent", "wp:docPr", "a:graphic"}));
        EXPECT_EQ(in.child("wp:docPr")->attrs, (decltype(in.attrs){{"id", n}, {"name", "Picture " + n}}));
        const XMLNode* graphic = in.child("a:graphic");
        EXPECT_EQ(graphic->attrOr("xmlns:a"), "http://schemas.openxmlformats.org/drawingml/2006/main");
        const XMLNode* data = graphic->child("a:graphicData");
        EXPECT_EQ(data->attrOr("uri"), "http://schemas.openxmlformats.org/drawingml/2006/picture");
        const XMLNode* pic = data->child("pic:pic");
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->attrOr("xmlns:pic"), "http://schemas.openxmlformats.org/drawingml/2006/picture");
        EXPECT_EQ(pic->childNames(), (Names{"pic:nvPicPr", "pic:blipFill", "pic:spPr"}));
        const XMLNode* nv = pic->child("pic:nvPicPr");
        EXPECT_EQ(nv->childNames(), (Names{"pic:cNvPr", "pic:cNvPicPr"}));
        EXPECT_EQ(nv->child("pic:cNvPr")->attrs, (decltype(in.attrs){{"id", n}, {"name", "pic" + n + "." + ext}}));
        const XMLNode* fill = pic->child("pic:blipFill");
        EXPECT_EQ(fill->childNames(), (Names{"a:blip", "a:stretch"}));
        // This id must match one that picRels writes, or Word cannot find the picture's bytes.
        EXPECT_EQ(fill->child("a:blip")->attrs, (decltype(in.attrs){{"r:embed", "img" + n}}));
        EXPECT_EQ(fill->child("a:stretch")->childNames(), Names{"a:fillRect"});
        const XMLNode* sp = pic->child("pic:spPr");
        EXPECT_EQ(sp->childNames(), (Names{"a:xfrm", "a:prstGeom"}));
        EXPECT_EQ(sp->child("a:xfrm")->childNames(), (Names{"a:off", "a:ext"}));
        EXPECT_EQ(sp->child("a:xfrm")->child("a:off")->attrs, (decltype(in.attrs){{"x", "0"}, {"y", "0"}}));
        EXPECT_EQ(sp->child("a:prstGeom")->attrOr("prst"), "rect");
        EXPECT_EQ(sp->child("a:prstGeom")->childNames(), Names{"a:avLst"});
        // The picture run is nothing but the drawing.
        EXPECT_EQ(root.children[i].childNames(), Names{"w:drawing"});
    }
    // Built from the context alone, so it has to be called after the body has been written. Each
    // line ends with a line feed, and the target is relative to the folder of document.xml.
    EXPECT_EQ(picRels(ctx),
              "<Relationship Id=\"img1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "image\" Target=\"media/pic1.png\"/>\n"
              "<Relationship Id=\"img2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "image\" Target=\"media/pic2.jpg\"/>\n");
}

TEST(PicXML, NumberedInBodyOrderThroughTableCells) {
    auto pic = [](std::string ext) {
        DocRun r;
        // The word given is also used as the tail of the bytes, which tells the pictures apart
        // when their data is compared.
        r.img = ext == "png" ? testutil::pngAddress(pngWith(ext)) : testutil::jpegAddress(jpegWith(ext));
        return r;
    };
    // The cell has a JPEG and then a PNG in one paragraph, so the numbering has to go through
    // table, row, cell and run in reading order.
    DocCell cell;
    cell.paras = {{pic("jpeg"), pic("png")}};
    DocBlock p;
    p.t = "p";
    p.runs = {pic("png")};
    DocBlock t = tableOf({{cell}});
    DocxContext ctx;
    // Separate statements, because each call adds to the context and the order of the calls is
    // what numbers the pictures. In a single expression with + the order would not be guaranteed.
    std::string xml = blockXML(ctx, p);
    xml += blockXML(ctx, t);
    xml += blockXML(ctx, p);
    std::vector<std::string> names;
    XMLNode doc = fragment(xml);  // kept: the loop's pointers point into it
    for (const XMLNode* c : doc.all("pic:cNvPr")) names.push_back(c->attrOr("name"));
    // The block p is written twice, and its picture gets the numbers 1 and 4: equal pictures are
    // not merged but stored once for each use.
    EXPECT_EQ(names, (std::vector<std::string>{"pic1.png", "pic2.jpg", "pic3.png", "pic4.png"}));
    ASSERT_EQ(ctx.pics.size(), 4u);
    EXPECT_EQ(ctx.pics[1].data, jpegWith("jpeg"));
}

// ---------------------------------------------------------------------------
// Decoding the model

TEST(DecodeDoc, ReadsEveryKey) {
    const json j = json::parse(R"({
      "title": "T", "credit": "C",
      "blocks": [
        {"t": "p", "align": "center", "space": 3, "keep": true,
         "runs": [{"text": "a", "b": true, "color": "112233", "size": 14},
                  {"img": "data:x", "w": 20, "h": 30}]},
        {"t": "table", "head": true, "widths": [10, 90], "height": 18, "border": "dashed", "keep": true,
         "center": true,
         "rows": [[{"paras": [[{"text": "c"}], []], "shade": "EEEEEE"}, {}], []]}
      ]})");
    auto doc = decodeDoc(j);
    ASSERT_TRUE(doc) << doc.error().text;
    EXPECT_EQ(doc->title, "T");
    EXPECT_EQ(doc->credit, "C");
    ASSERT_EQ(doc->blocks.size(), 2u);
    const DocBlock& p = doc->blocks[0];
    EXPECT_EQ(p.t, "p");
    EXPECT_EQ(p.align, "center");
    EXPECT_EQ(p.space, 3);
    EXPECT_TRUE(p.keep);
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].text, "a");
    EXPECT_TRUE(p.runs[0].b);
    EXPECT_EQ(p.runs[0].color, "112233");
    EXPECT_EQ(p.runs[0].size, 14);
    // Decoding takes the address as it is. Whether it is a usable picture is decided later, when
    // the run is written.
    EXPECT_EQ(p.runs[1].img, "data:x");
    EXPECT_EQ(p.runs[1].w, 20);
    EXPECT_EQ(p.runs[1].h, 30);
    const DocBlock& t = doc->blocks[1];
    EXPECT_TRUE(t.head);
    EXPECT_EQ(t.widths, (std::vector<std::int64_t>{10, 90}));
    EXPECT_EQ(t.height, 18);
    EXPECT_EQ(t.border, "dashed");
    EXPECT_TRUE(t.keep);
    EXPECT_TRUE(t.center);
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.rows[0].size(), 2u);
    // Empty rows, empty paragraphs and cells without paragraphs come through as they are; filling
    // them up is left to the table writer.
    EXPECT_TRUE(t.rows[1].empty());
    EXPECT_EQ(t.rows[0][0].shade, "EEEEEE");
    ASSERT_EQ(t.rows[0][0].paras.size(), 2u);
    EXPECT_EQ(t.rows[0][0].paras[0][0].text, "c");
    EXPECT_TRUE(t.rows[0][0].paras[1].empty());
    EXPECT_TRUE(t.rows[0][1].paras.empty());
}

TEST(DecodeDoc, MissingNullUnknownAndLetterCase) {
    struct Case {
        const char* what;
        const char* json;
        std::string title;
        std::size_t blocks;
        std::string firstRunText;  // of block 0, "<none>" without runs
    };
    // A null counts as a missing key, but a null inside an array still takes a place: two
    // null-like blocks count as two, and a null run is a run with empty text. Keys match in other
    // letter cases, yet the exact spelling wins wherever it stands, even when its value is null,
    // so "Title" is then not consulted.
    const std::vector<Case> cases = {
        {"empty object", "{}", "", 0, "<none>"},
        {"null document", "null", "", 0, "<none>"},
        {"nulls as missing", R"({"title":null,"blocks":[null,{"t":null}]})", "", 2, "<none>"},
        {"null run", R"({"blocks":[{"runs":[null,{"text":"x"}]}]})", "", 1, ""},
        {"unknown keys", R"({"x":[1,{}],"title":"t","blocks":[{"zz":false,"runs":[{"text":"r","q":7}]}]})", "t", 1, "r"},
        {"other letter case", R"({"TITLE":"up","Blocks":[{"T":"p","RUNS":[{"Text":"r"}]}]})", "up", 1, "r"},
        {"exact key first", R"({"Title":"b","title":"a","TITLE":"c"})", "a", 0, "<none>"},
        {"exact null is missing", R"({"title":null,"Title":"b"})", "", 0, "<none>"},
        {"letters only: no Kelvin sign", "{\"ti\xE2\x84\xAAle\":\"k\"}", "", 0, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = decodeDoc(json::parse(c.json));
        ASSERT_TRUE(doc) << doc.error().text;
        EXPECT_EQ(doc->title, c.title);
        EXPECT_EQ(doc->blocks.size(), c.blocks);
        // The order of the conditions matters: blocks[0] is touched only once there is a block,
        // and runs[0] only once there is a run.
        const std::string first =
            doc->blocks.empty() || doc->blocks[0].runs.empty() ? "<none>" : doc->blocks[0].runs[0].text;
        EXPECT_EQ(first, c.firstRunText);
    }
    // The same freedom of letter case inside the nested levels of a table: rows, paragraphs, text
    // and shade.
    auto doc = decodeDoc(json::parse(R"({"Blocks":[{"t":"table","Rows":[[{"PARAS":[[{"Text":"c"}]],"Shade":"ABCDEF"}]]}]})"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->blocks[0].rows[0][0].paras[0][0].text, "c");
    EXPECT_EQ(doc->blocks[0].rows[0][0].shade, "ABCDEF");
}

// Each value is tried in all the places that take a whole number: three keys of a run, two of a
// block, and an element of widths.
TEST(DecodeDoc, WholeNumbers) {
    struct Case {
        const char* value;
        bool ok;
        std::int64_t want;
    };
    // The notation does not matter as long as the value is whole, so 2.0 and 1e3 are accepted and
    // 1.5 is refused. Both ends of the 64-bit range are accepted, and one past the upper end is
    // refused, not wrapped or clamped. The lowest value comes from numeric_limits because C++ has
    // no literal for it. Numbers in quotes are refused.
    const std::vector<Case> cases = {
        {"12", true, 12},
        {"-7", true, -7},
        {"0", true, 0},
        {"2.0", true, 2},
        {"1e3", true, 1000},
        {"-0.0", true, 0},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", false, 0},
        {"18446744073709551615", false, 0},
        {"1e30", false, 0},
        {"1.5", false, 0},
        {"0.1", false, 0},
        {"\"12\"", false, 0},
        {"true", false, 0},
        {"[12]", false, 0},
        {"{}", false, 0},
    };
    for (const auto& c : cases) {
        for (const char* key : {"size", "w", "h"}) {
            SCOPED_TRACE(testing::Message() << key << " " << c.value);
            // The value is pasted in as JSON source, so its notation reaches the parser unchanged:
            // size with 12 gives {"blocks":[{"runs":[{"size":12}]}]}.
            auto doc = decodeDoc(json::parse(std::string(R"({"blocks":[{"runs":[{")") + key + "\":" + c.value + "}]}]}"));
            ASSERT_EQ(doc.has_value(), c.ok);
            if (!c.ok) continue;
            const DocRun& r = doc->blocks[0].runs[0];
            // The key is made a std::string for the comparison, since == on two char pointers
            // compares addresses and not letters.
            EXPECT_EQ(std::string(key) == "size" ? r.size : std::string(key) == "w" ? r.w : r.h, c.want);
        }
        for (const char* key : {"height", "space"}) {
            SCOPED_TRACE(testing::Message() << key << " " << c.value);
            auto doc = decodeDoc(json::parse(std::string(R"({"blocks":[{")") + key + "\":" + c.value + "}]}"));
            ASSERT_EQ(doc.has_value(), c.ok);
            if (c.ok) {
                EXPECT_EQ(std::string(key) == "height" ? doc->blocks[0].height : doc->blocks[0].space, c.want);
            }
        }
        // A valid 1 stands before the value, so a bad element must be noticed beyond the first
        // place, and a good one must keep its position.
        auto doc = decodeDoc(json::parse(std::string(R"({"blocks":[{"widths":[1,)") + c.value + "]}]}"));
        ASSERT_EQ(doc.has_value(), c.ok) << "widths " << c.value;
        if (c.ok) {
            EXPECT_EQ(doc->blocks[0].widths, (std::vector<std::int64_t>{1, c.want}));
        }
    }
}

TEST(DecodeDoc, WrongTypeAnywhereIsRefused) {
    // There is no conversion between types: 1 and "true" are not booleans, and 5 is not a text.
    // One wrong value refuses the whole document however deep it lies; in the last model the first
    // block is fine and the fault is in a cell of the second.
    const std::vector<const char*> cases = {
        R"([])",
        R"("doc")",
        R"(7)",
        R"({"title":1})",
        R"({"Title":1})",
        R"({"credit":[]})",
        R"({"blocks":"p"})",
        R"({"blocks":{}})",
        R"({"blocks":["p"]})",
        R"({"blocks":[[]]})",
        R"({"blocks":[{"t":1}]})",
        R"({"blocks":[{"runs":{}}]})",
        R"({"blocks":[{"runs":[[]]}]})",
        R"({"blocks":[{"runs":["text"]}]})",
        R"({"blocks":[{"runs":[{"text":5}]}]})",
        R"({"blocks":[{"runs":[{"img":false}]}]})",
        R"({"blocks":[{"runs":[{"b":"true"}]}]})",
        R"({"blocks":[{"runs":[{"b":1}]}]})",
        R"({"blocks":[{"runs":[{"color":255}]}]})",
        R"({"blocks":[{"align":1}]})",
        R"({"blocks":[{"keep":"yes"}]})",
        R"({"blocks":[{"head":1}]})",
        R"({"blocks":[{"center":0}]})",
        R"({"blocks":[{"border":false}]})",
        R"({"blocks":[{"widths":10}]})",
        R"({"blocks":[{"widths":["10"]}]})",
        R"({"blocks":[{"rows":{}}]})",
        R"({"blocks":[{"rows":[{}]}]})",
        R"({"blocks":[{"rows":[[[]]]}]})",
        R"({"blocks":[{"rows":[["cell"]]}]})",
        R"({"blocks":[{"rows":[[{"paras":{}}]]}]})",
        R"({"blocks":[{"rows":[[{"paras":[{}]}]]}]})",
        R"({"blocks":[{"rows":[[{"paras":[["run"]]}]]}]})",
        R"({"blocks":[{"rows":[[{"paras":[[{"size":"9"}]]}]]}]})",
        R"({"blocks":[{"rows":[[{"shade":0}]]}]})",
        R"({"blocks":[{"t":"p"},{"t":"table","rows":[[{"shade":0}]]}]})",
    };
    for (const char* c : cases) {
        auto doc = decodeDoc(json::parse(c));
        ASSERT_FALSE(doc) << c;
        // The text is the same constant for every cause, so it does not say where the wrong value
        // was.
        EXPECT_EQ(doc.error().text, docDecodeError) << c;
    }
}

// ---------------------------------------------------------------------------
// The package

const auto fixedTime = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{9} +
                       std::chrono::minutes{5} + std::chrono::seconds{7} + std::chrono::milliseconds{999};

// The order counts: readPackage compares entry i with name i and takes whatever comes after these
// seven for pictures.
const std::vector<std::string> xmlParts = {
    "[Content_Types].xml", "_rels/.rels",   "word/_rels/document.xml.rels", "word/document.xml",
    "word/styles.xml",     "word/footer1.xml", "docProps/core.xml",
};

// The entries in the order of the archive, and the parsed tree of each part by name. Looking up a
// part that did not parse with at() throws, which ends the test.
struct Package {
    std::vector<testutil::ZipEntryInfo> entries;
    std::map<std::string, XMLNode> xml;
    const std::string& data(const std::string& name) const {
        for (const auto& e : entries)
            if (e.name == name) return e.data;
        // The function returns a reference, so a missing entry needs a string that outlives the
        // call; the failure is recorded on the next line.
        static const std::string none;
        ADD_FAILURE() << "no entry " << name;
        return none;
    }
};

// Reads a package and checks what holds for every one of them.
Package readPackage(const std::string& bytes) {
    Package p;
    auto entries = testutil::readZip(bytes);
    EXPECT_TRUE(entries) << entries.error();
    // Returning the empty package keeps the loop from running on a failed read. ASSERT cannot be
    // used in a function that returns a value.
    if (!entries) return p;
    p.entries = std::move(*entries);
    EXPECT_GE(p.entries.size(), xmlParts.size());
    for (std::size_t i = 0; i < p.entries.size(); ++i) {
        const auto& e = p.entries[i];
        SCOPED_TRACE(e.name);
        // Method 8 is deflate.
        EXPECT_EQ(e.method, 8);
        EXPECT_EQ(e.flags, 0);
        // With no time or date in the archive, equal models and an equal creation time give equal
        // bytes, which the side-by-side test relies on.
        EXPECT_EQ(e.time, 0);
        EXPECT_EQ(e.date, 0);
        EXPECT_EQ(e.extraLength, 0);
        if (i < xmlParts.size()) {
            EXPECT_EQ(e.name, xmlParts[i]);
            EXPECT_TRUE(e.data.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"));
            EXPECT_FALSE(e.data.ends_with("\n"));
            auto node = testutil::parseXML(e.data);
            EXPECT_TRUE(node) << node.error();
            if (node) p.xml[e.name] = std::move(*node);
        } else {
            // Entry 7, the first after the parts, is picture 1. The numbers must run on without
            // gaps, whichever of the two extensions each picture has.
            const std::string n = std::to_string(i - xmlParts.size() + 1);
            EXPECT_TRUE(e.name == "word/media/pic" + n + ".png" || e.name == "word/media/pic" + n + ".jpg");
        }
    }
    return p;
}

// The lines of a part after its declaration.
std::vector<std::string> lines(const std::string& part) {
    std::vector<std::string> out;
    // When a part has no line feed, find gives npos, and adding 1 wraps to 0, so the whole part
    // comes back as one line.
    std::size_t at = part.find('\n') + 1;
    for (;;) {
        const std::size_t e = part.find('\n', at);
        // The piece after the last line feed is added as well, so a part with one line feed after
        // its declaration yields one line.
        out.push_back(part.substr(at, e == std::string::npos ? std::string::npos : e - at));
        if (e == std::string::npos) break;
        at = e + 1;
    }
    return out;
}

TEST(MakeDocx, EmptyDocument) {
    auto bytes = makeDocx("", "", {}, fixedTime);
    ASSERT_TRUE(bytes);
    const Package p = readPackage(*bytes);
    // No more than the fixed parts: without pictures there is no media entry.
    ASSERT_EQ(p.entries.size(), xmlParts.size());
    const XMLNode& doc = p.xml.at("word/document.xml");
    EXPECT_EQ(doc.name, "w:document");
    EXPECT_EQ(doc.attrs, (decltype(doc.attrs){{"xmlns:w", std::string(nsW)}, {"xmlns:r", std::string(nsR)},
                                               {"xmlns:wp", std::string(nsWp)}}));
    EXPECT_EQ(doc.childNames(), Names{"w:body"});
    const XMLNode& body = doc.children[0];
    EXPECT_EQ(body.childNames(), Names{"w:sectPr"});
    const XMLNode& sect = body.children[0];
    EXPECT_EQ(sect.childNames(), (Names{"w:footerReference", "w:pgSz", "w:pgMar", "w:bidi"}));
    // "rFoot" has to be the id under which the relationships of document.xml list the footer.
    EXPECT_EQ(sect.child("w:footerReference")->attrs,
              (decltype(doc.attrs){{"w:type", "default"}, {"r:id", "rFoot"}}));
    // A4 in twentieths of a point. With the margins of 850 on both sides 11906 - 1700 = 10206
    // remain, just enough for the tables' width of 10200.
    EXPECT_EQ(sect.child("w:pgSz")->attrs, (decltype(doc.attrs){{"w:w", "11906"}, {"w:h", "16838"}}));
    EXPECT_EQ(sect.child("w:pgMar")->attrs,
              (decltype(doc.attrs){{"w:top", "850"}, {"w:right", "850"}, {"w:bottom", "850"}, {"w:left", "850"},
                                   {"w:header", "400"}, {"w:footer", "400"}, {"w:gutter", "0"}}));
    // The body follows the root directly, with no line feed anywhere but after the declaration.
    EXPECT_EQ(lines(p.data("word/document.xml")).size(), 1u);
    // Checked in the raw text, since the parsed tree would not show blanks or line feeds between
    // the tags.
    EXPECT_NE(p.data("word/document.xml").find("\"><w:body><w:sectPr>"), std::string::npos);
    EXPECT_EQ(lines(p.data("word/footer1.xml")).size(), 1u);
    // An empty credit still gives the footer its one run with an empty text.
    EXPECT_EQ(p.xml.at("word/footer1.xml").all("w:t").size(), 1u);
}

TEST(MakeDocx, FixedParts) {
    auto bytes = makeDocx("t", "c", {}, fixedTime);
    ASSERT_TRUE(bytes);
    const Package p = readPackage(*bytes);
    const std::string R = "http://schemas.openxmlformats.org/";
    // The picture types are declared even though this document has none, so the part is the same
    // for all documents. Each line is compared in full, which fixes the order and the line breaks
    // as well.
    EXPECT_EQ(lines(p.data("[Content_Types].xml")),
              (std::vector<std::string>{
                  "<Types xmlns=\"" + R + "package/2006/content-types\">",
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>",
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>",
                  "<Default Extension=\"png\" ContentType=\"image/png\"/>",
                  "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>",
                  "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>",
                  "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>",
                  "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>",
                  "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-package.core-properties+xml\"/>",
                  "</Types>"}));
    EXPECT_EQ(lines(p.data("_rels/.rels")),
              (std::vector<std::string>{
                  "<Relationships xmlns=\"" + R + "package/2006/relationships\">",
                  "<Relationship Id=\"rId1\" Type=\"" + R +
                      "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>",
                  "<Relationship Id=\"rId2\" Type=\"" + R +
                      "package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>",
                  "</Relationships>"}));
    // With pictures, their lines come between the footer and the closing tag; here there are none.
    EXPECT_EQ(lines(p.data("word/_rels/document.xml.rels")),
              (std::vector<std::string>{
                  "<Relationships xmlns=\"" + R + "package/2006/relationships\">",
                  "<Relationship Id=\"rStyles\" Type=\"" + R +
                      "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>",
                  "<Relationship Id=\"rFoot\" Type=\"" + R +
                      "officeDocument/2006/relationships/footer\" Target=\"footer1.xml\"/>",
                  "</Relationships>"}));

    // Styles: the root, four lines, the end.
    EXPECT_EQ(lines(p.data("word/styles.xml")).size(), 6u);
    const XMLNode& styles = p.xml.at("word/styles.xml");
    EXPECT_EQ(styles.attrs, (decltype(styles.attrs){{"xmlns:w", std::string(nsW)}}));
    EXPECT_EQ(styles.childNames(), (Names{"w:docDefaults", "w:style", "w:style", "w:style"}));
    const XMLNode& defaults = styles.children[0];
    const XMLNode* rPr = defaults.child("w:rPrDefault")->child("w:rPr");
    EXPECT_EQ(rPr->childNames(), (Names{"w:rFonts", "w:sz", "w:szCs", "w:lang"}));
    EXPECT_EQ(rPr->child("w:rFonts")->attrs,
              (decltype(styles.attrs){{"w:ascii", "Arial"}, {"w:hAnsi", "Arial"}, {"w:cs", "Arial"}}));
    EXPECT_EQ(rPr->child("w:sz")->attrOr("w:val"), "24");
    EXPECT_EQ(rPr->child("w:szCs")->attrOr("w:val"), "24");
    // Both settings are Hebrew, the second being the one for right-to-left text.
    EXPECT_EQ(rPr->child("w:lang")->attrs, (decltype(styles.attrs){{"w:val", "he-IL"}, {"w:bidi", "he-IL"}}));
    const XMLNode* pPr = defaults.child("w:pPrDefault")->child("w:pPr");
    // This w:bidi makes right to left the default of the document and is the reason a
    // left-to-right paragraph has to write w:bidi with "0".
    EXPECT_EQ(pPr->childNames(), (Names{"w:bidi", "w:spacing"}));
    // With the rule "auto" the line height is counted in 240ths of a line, so 276 is 1.15 lines.
    EXPECT_EQ(pPr->child("w:spacing")->attrs,
              (decltype(styles.attrs){{"w:after", "120"}, {"w:line", "276"}, {"w:lineRule", "auto"}}));
    struct StyleExpect {
        std::string id, name;
        Names children, pPr;
        std::string size;
    };
    // The sizes must agree with those blockXML writes into the runs of headings, 22 and 15 points.
    // Otherwise text typed later in that style would look different.
    const std::vector<StyleExpect> want = {
        {"Normal", "Normal", {"w:name", "w:pPr"}, {"w:bidi"}, ""},
        {"Heading1", "heading 1", {"w:name", "w:basedOn", "w:next", "w:qFormat", "w:pPr", "w:rPr"},
         {"w:keepNext", "w:bidi", "w:outlineLvl"}, "44"},
        {"Heading2", "heading 2", {"w:name", "w:basedOn", "w:next", "w:qFormat", "w:pPr", "w:rPr"},
         {"w:keepNext", "w:bidi", "w:spacing", "w:outlineLvl"}, "30"},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The document defaults are child 0, so style i is child i + 1.
        const XMLNode& s = styles.children[i + 1];
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(s.attrOr("w:type"), "paragraph");
        EXPECT_EQ(s.attrOr("w:styleId"), want[i].id);
        EXPECT_EQ(s.attrOr("w:default"), i == 0 ? "1" : "<none>");
        EXPECT_EQ(s.childNames(), want[i].children);
        EXPECT_EQ(s.child("w:name")->attrOr("w:val"), want[i].name);
        EXPECT_EQ(s.child("w:pPr")->childNames(), want[i].pPr);
        // Normal is the base of the other two and has none of the elements checked below.
        if (i == 0) continue;
        EXPECT_EQ(s.child("w:basedOn")->attrOr("w:val"), "Normal");
        EXPECT_EQ(s.child("w:next")->attrOr("w:val"), "Normal");
        // Outline levels count from 0: Heading1 is at i = 1 and has level "0".
        EXPECT_EQ(s.child("w:pPr")->child("w:outlineLvl")->attrOr("w:val"), std::to_string(i - 1));
        EXPECT_EQ(s.child("w:rPr")->childNames(), (Names{"w:b", "w:bCs", "w:sz", "w:szCs"}));
        EXPECT_EQ(s.child("w:rPr")->child("w:sz")->attrOr("w:val"), want[i].size);
        EXPECT_EQ(s.child("w:rPr")->child("w:szCs")->attrOr("w:val"), want[i].size);
    }
    // Child 3 is Heading2, the one style with spacing of its own: 10 points before.
    EXPECT_EQ(styles.children[3].child("w:pPr")->child("w:spacing")->attrs,
              (decltype(styles.attrs){{"w:before", "200"}}));
}

TEST(MakeDocx, FooterAndCoreProperties) {
    // Title and credit both contain markup characters, because they take different ways: the title
    // goes straight into core.xml and the credit through a run of the footer.
    auto bytes = makeDocx("Q&A <1> \"x\"", "credit & <more>", {}, fixedTime);
    ASSERT_TRUE(bytes);
    const Package p = readPackage(*bytes);

    const XMLNode& ftr = p.xml.at("word/footer1.xml");
    EXPECT_EQ(ftr.name, "w:ftr");
    EXPECT_EQ(ftr.attrs, (decltype(ftr.attrs){{"xmlns:w", std::string(nsW)}}));
    ASSERT_EQ(ftr.childNames(), Names{"w:p"});
    const XMLNode& para = ftr.children[0];
    // The footer is an ordinary paragraph with fixed settings: centred, no space after, 9 points
    // and grey.
    const BlockExpect got = describeParagraph(para);
    EXPECT_EQ(got.style, "<none>");
    EXPECT_FALSE(got.keepNext);
    EXPECT_EQ(got.after, "0");
    EXPECT_EQ(got.size, "18");
    EXPECT_TRUE(got.centred);
    ASSERT_EQ(para.kids("w:r").size(), 1u);
    EXPECT_EQ(para.all("w:color").at(0)->attrOr("w:val"), "7A7A86");
    EXPECT_TRUE(para.all("w:b").empty());
    EXPECT_EQ(para.allText(), "credit & <more>");

    const std::string& core = p.data("docProps/core.xml");
    // The time is cut to whole seconds, not rounded: 09:05:07.999 is written as 09:05:07. Created
    // and modified are the same moment.
    EXPECT_EQ(lines(core),
              (std::vector<std::string>{
                  "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                  "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                  "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">",
                  "<dc:title>Q&amp;A &lt;1&gt; &#34;x&#34;</dc:title><dc:creator>Zelfira \xC2\xB7 Velmora</dc:creator>",
                  "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2025-03-01T09:05:07Z</dcterms:created>"
                  "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2025-03-01T09:05:07Z</dcterms:modified>",
                  "</cp:coreProperties>"}));
}

TEST(MakeDocx, CurrentTimeInUTC) {
    // Rounded down because the package stores whole seconds. A document made at 10:00:00.7 says
    // 10:00:00, which would lie before an unrounded start.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Without the last argument makeDocx takes the current time.
    auto bytes = makeDocx("", "", {});
    const auto after = std::chrono::system_clock::now();
    ASSERT_TRUE(bytes);
    const Package p = readPackage(*bytes);
    const XMLNode& core = p.xml.at("docProps/core.xml");
    const std::string created = core.child("dcterms:created")->text;
    EXPECT_EQ(core.child("dcterms:modified")->text, created);
    std::smatch m;
    // The whole text must match, so each field has its leading zeros and the time ends in Z for
    // UTC. The assertion also protects the stoi calls below, which throw on an empty group.
    ASSERT_TRUE(std::regex_match(created, m, std::regex(R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z)"))) << created;
    using namespace std::chrono;
    const sys_seconds t = sys_days{year{std::stoi(m[1])} / std::stoi(m[2]) / std::stoi(m[3])} + hours{std::stoi(m[4])} +
                          minutes{std::stoi(m[5])} + seconds{std::stoi(m[6])};
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
}

TEST(MakeDocx, PicturesBecomeMediaEntriesWithRelationships) {
    const std::string png = testutil::makePNG(3, 2, [](int x, int) { return x == 0 ? 0xFF0000u : 0x00FF00u; });
    const std::string jpeg = testutil::makeJPEG();
    DocRun gif;
    gif.img = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";
    DocRun bad;
    bad.img = "data:image/png;base64,not base64";
    DocRun p1;
    p1.img = testutil::pngAddress(png);
    DocRun p2;
    p2.img = testutil::jpegAddress(jpeg);
    DocBlock para;
    para.t = "p";
    // Of the three pictures here just the middle one can be used; the one in the table cell must
    // then be number 2.
    para.runs = {gif, p1, textRun("between"), bad};
    DocCell cell;
    cell.paras = {{p2}};
    const std::vector<DocBlock> blocks = {para, tableOf({{cell}})};

    auto bytes = makeDocx("pics", "", blocks, fixedTime);
    ASSERT_TRUE(bytes);
    const Package p = readPackage(*bytes);
    ASSERT_EQ(p.entries.size(), xmlParts.size() + 2);
    // Index 7 is the first place after the seven fixed parts.
    EXPECT_EQ(p.entries[7].name, "word/media/pic1.png");
    EXPECT_EQ(p.entries[7].data, png);
    EXPECT_EQ(p.entries[8].name, "word/media/pic2.jpg");
    EXPECT_EQ(p.entries[8].data, jpeg);

    // Every r:embed and r:id of the body names a relationship whose target is an entry.
    std::map<std::string, std::string> targets;
    // Targets are relative to the folder of document.xml, so "media/pic1.png" means the entry
    // "word/media/pic1.png".
    for (const XMLNode* rel : p.xml.at("word/_rels/document.xml.rels").all("Relationship"))
        targets[rel->attrOr("Id")] = "word/" + rel->attrOr("Target");
    std::vector<std::string> ids;
    for (const XMLNode* blip : p.xml.at("word/document.xml").all("a:blip")) ids.push_back(blip->attrOr("r:embed"));
    EXPECT_EQ(ids, (std::vector<std::string>{"img1", "img2"}));
    ids.push_back("rFoot");
    ids.push_back("rStyles");
    for (const std::string& id : ids) {
        // Asserted first, because operator[] on a map would quietly insert an empty target for an
        // unknown id.
        ASSERT_TRUE(targets.count(id)) << id;
        // Calling data() is the check: it records a failure itself when there is no entry of that
        // name.
        EXPECT_NO_FATAL_FAILURE(p.data(targets[id]));
    }
    const auto relLines = lines(p.data("word/_rels/document.xml.rels"));
    // The root, styles, footer, two pictures and the end.
    ASSERT_EQ(relLines.size(), 6u);
    // The line feeds are put back because lines() cuts them off. The context is filled by hand,
    // which shows that picRels depends on nothing but the list of pictures.
    EXPECT_EQ(relLines[3] + "\n" + relLines[4] + "\n", picRels([&] {
                  DocxContext ctx;
                  ctx.pics = {{"png", png}, {"jpg", jpeg}};
                  return ctx;
              }()));
}

TEST(MakeDocx, BodyIsTheBlocksInOrder) {
    // The unknown type and the table without rows must vanish without a trace, and the two tables
    // in a row must stay two.
    const std::string model = R"({"blocks":[
        {"t":"h1","runs":[{"text":"one"}]},
        {"t":"nothing","runs":[{"text":"skipped"}]},
        {"t":"p","runs":[{"text":"two"}]},
        {"t":"break"},
        {"t":"table","rows":[]},
        {"t":"table","rows":[[{"paras":[[{"text":"three"}]]}]]},
        {"t":"table","rows":[[{"paras":[[{"text":"four"}]]}]]},
        {"t":"h2","runs":[{"text":"five"}]}
    ]})";
    auto doc = decodeDoc(json::parse(model));
    ASSERT_TRUE(doc);
    auto bytes = makeDocx(doc->title, doc->credit, doc->blocks, fixedTime);
    ASSERT_TRUE(bytes);
    const Package p = readPackage(*bytes);
    const XMLNode& body = p.xml.at("word/document.xml").children.at(0);
    // Heading, "two" and page break are the first three w:p. Each table then brings a w:p behind
    // it, without which Word would join the neighbouring tables into one. The section properties
    // have to be the last child of the body.
    EXPECT_EQ(body.childNames(), (Names{"w:p", "w:p", "w:p", "w:tbl", "w:p", "w:tbl", "w:p", "w:p", "w:sectPr"}));
    EXPECT_EQ(body.allText(), "onetwothreefourfive");
}

TEST(MakeDocx, SideBySideDocumentsKeepTheirOwnPictures) {
    auto modelWith = [](int k) {
        std::vector<DocBlock> blocks;
        for (int i = 0; i < 30; ++i) {
            DocBlock b;
            b.t = "p";
            DocRun r;
            // Document and picture number are part of the bytes, so a picture that strayed into
            // another document would change that document's archive.
            r.img = testutil::pngAddress(pngWith("doc " + std::to_string(k) + " pic " + std::to_string(i)));
            b.runs = {r};
            blocks.push_back(b);
        }
        return blocks;
    };
    std::vector<std::string> alone;
    // Made one after another, as the standard for the parallel runs. Comparing whole archives
    // works because the creation time is fixed.
    for (int k = 0; k < 4; ++k) alone.push_back(*makeDocx("d", "", modelWith(k), fixedTime));
    for (int round = 0; round < 5; ++round) {
        std::vector<std::future<Result<std::string>>> runs;
        // k is captured by value, as the loop changes it while the threads run. The rest may be
        // captured by reference: a future from std::async waits in its destructor, so even an
        // early return from ASSERT does not leave a thread behind.
        for (int k = 0; k < 4; ++k)
            runs.push_back(std::async(std::launch::async, [&, k] { return makeDocx("d", "", modelWith(k), fixedTime); }));
        for (int k = 0; k < 4; ++k) {
            auto bytes = runs[k].get();
            ASSERT_TRUE(bytes);
            EXPECT_EQ(*bytes, alone[k]) << "document " << k;
        }
    }
    const Package p = readPackage(alone[2]);
    // Pictures count from 1 and the loop from 0, so picture 30 is the one made with i = 29.
    EXPECT_EQ(p.data("word/media/pic30.png"), pngWith("doc 2 pic 29"));
}

// ---------------------------------------------------------------------------
// Any model

json randomValue(std::mt19937& rng, int depth);

json randomScalar(std::mt19937& rng) {
    // Values at and beyond the limits of the writer, such as 96 and 97 or 500 and 701, mixed with
    // bad UTF-8, known words and addresses of several sorts.
    static const std::vector<json> pool = {
        nullptr, true, false, 0, 1, -1, 2, 96, 97, 500, 701, 9223372036854775807LL, 2.0, 0.5, "", "p", "h1", "h2",
        "break", "table", "center", "dashed", "A1B2C3", "#FFFFFF", "zz", "\xFF\xFE bad bytes \x01",
        "line\nline\n", "data:image/png;base64,QUJD", "data:image/jpeg;base64,/9j/", "data:image/png;base64,!!",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D <&> \"'"};
    return pool[rng() % pool.size()];
}

json randomModelObject(std::mt19937& rng, int depth) {
    // Real keys of all levels, two in another letter case and one unknown. They are drawn without
    // regard to where they belong, so a block may get a "paras" and a run a "rows".
    static const std::vector<std::string> keys = {"t",     "runs",  "align", "rows",  "head", "widths", "height",
                                                  "border", "space", "keep",  "center", "text", "img",    "w",
                                                  "h",     "b",     "color", "size",  "paras", "shade", "Title",
                                                  "RUNS",  "other"};
    json o = json::object();
    const int n = static_cast<int>(rng() % 8);
    // A key drawn twice is overwritten, so an object may end up with fewer than n entries.
    for (int i = 0; i < n; ++i) o[keys[rng() % keys.size()]] = randomValue(rng, depth + 1);
    return o;
}

json randomValue(std::mt19937& rng, int depth) {
    // Beyond depth 5 just scalars are made, which ends the recursion between this function and
    // randomModelObject.
    const unsigned kind = depth > 5 ? 0 : rng() % 3;
    if (kind == 0) return randomScalar(rng);
    if (kind == 1) return randomModelObject(rng, depth);
    json a = json::array();
    const int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) a.push_back(randomValue(rng, depth + 1));
    return a;
}

// A model of the right shape with random content: decodes every time.
json randomWellTypedBlock(std::mt19937& rng) {
    auto text = [&] {
        static const std::vector<std::string> texts = {"", "x", "\n", "a\nb", "\xC3", "\x01<&>", "\xD7\x90\xD7\x91",
                                                       std::string(300, 'w')};
        return texts[rng() % texts.size()];
    };
    // From -100 to 899, on both sides of each limit for sizes, widths and heights. The cast comes
    // before the subtraction because the generator's values are unsigned and would wrap.
    auto num = [&] { return static_cast<std::int64_t>(rng() % 1000) - 100; };
    auto run = [&] {
        json r = {{"text", text()}, {"b", rng() % 2 == 0}, {"color", rng() % 2 ? "a0B1c2" : text()}, {"size", num()}};
        if (rng() % 4 == 0) r["img"] = rng() % 2 ? testutil::pngAddress(text() + "p") : "data:image/jpeg;base64," + text();
        if (rng() % 2) r["w"] = num();
        if (rng() % 2) r["h"] = num();
        return r;
    };
    auto runs = [&] {
        json a = json::array();
        // Counting down draws the number of runs once; a random bound in the loop condition would
        // be drawn anew at each turn.
        for (unsigned i = rng() % 4; i > 0; --i) a.push_back(run());
        return a;
    };
    static const std::vector<std::string> types = {"p", "h1", "h2", "break", "table", "x"};
    // Every block gets all the keys whatever its type is, so keys that a type does not use are
    // covered too.
    json b = {{"t", types[rng() % types.size()]}, {"runs", runs()}, {"align", rng() % 2 ? "center" : text()},
              {"space", num()}, {"keep", rng() % 2 == 0}, {"head", rng() % 2 == 0}, {"center", rng() % 2 == 0},
              {"height", num()}, {"border", rng() % 2 ? "dashed" : text()}};
    json widths = json::array();
    for (unsigned i = rng() % 5; i > 0; --i) widths.push_back(num());
    b["widths"] = widths;
    json rows = json::array();
    for (unsigned r = rng() % 5; r > 0; --r) {
        json row = json::array();
        // Each row draws its own number of cells, 0 to 4, so uneven and empty rows are common and
        // the padding is put to work.
        for (unsigned c = rng() % 5; c > 0; --c) {
            json paras = json::array();
            for (unsigned k = rng() % 3; k > 0; --k) paras.push_back(runs());
            row.push_back({{"paras", paras}, {"shade", rng() % 2 ? "EEEEEE" : text()}});
        }
        rows.push_back(row);
    }
    b["rows"] = rows;
    return b;
}

// What must hold for any decoded model, beyond the checks of readPackage. A failed ASSERT leaves
// this function alone, and the caller goes on with its next model.
void expectSoundPackage(const Doc& doc) {
    auto bytes = makeDocx(doc.title, doc.credit, doc.blocks, fixedTime);
    ASSERT_TRUE(bytes);
    const Package p = readPackage(*bytes);
    // Equal counts mean that all the fixed parts were parsed, so the at() calls below find theirs.
    ASSERT_EQ(p.xml.size(), xmlParts.size());
    const std::size_t pics = p.entries.size() - xmlParts.size();
    // One drawing in the body for each media entry, so none is stored unused or shown without its
    // bytes.
    EXPECT_EQ(p.xml.at("word/document.xml").all("a:blip").size(), pics);
    // The 2 are the styles and the footer.
    EXPECT_EQ(p.xml.at("word/_rels/document.xml.rels").all("Relationship").size(), pics + 2);
    for (const XMLNode* tbl : p.xml.at("word/document.xml").all("w:tbl")) {
        // Each row must have as many cells as the grid has columns, including rows that were short
        // in the model.
        const std::size_t g = tbl->child("w:tblGrid")->kids("w:gridCol").size();
        ASSERT_GT(g, 0u);
        for (const XMLNode* tr : tbl->kids("w:tr")) EXPECT_EQ(tr->kids("w:tc").size(), g);
    }
}

TEST(MakeDocx, AnyModelGivesASoundPackage) {
    std::mt19937 rng(20240301);
    int decoded = 0;
    for (int i = 0; i < 400; ++i) {
        json j = {{"title", randomScalar(rng)}, {"credit", randomScalar(rng)}, {"blocks", json::array()}};
        // Two blocks in three are objects, which may decode; the others may be of any kind and are
        // mostly there to be refused.
        for (unsigned k = rng() % 6; k > 0; --k) j["blocks"].push_back(rng() % 3 ? randomModelObject(rng, 0) : randomValue(rng, 0));
        auto doc = decodeDoc(j);
        // A refusal is a valid outcome here, as long as it carries the fixed error text.
        if (!doc) {
            EXPECT_EQ(doc.error().text, docDecodeError);
            continue;
        }
        ++decoded;
        // Some texts are not valid UTF-8, and dump throws on those by default; with replace it can
        // still print the model.
        SCOPED_TRACE(j.dump(-1, ' ', false, json::error_handler_t::replace));
        expectSoundPackage(*doc);
    }
    EXPECT_GT(decoded, 0);  // some odd models reach the writer, not only the decoder's refusal
    for (int i = 0; i < 150; ++i) {
        json j = {{"title", "t"}, {"credit", "c\n<&>"}, {"blocks", json::array()}};
        for (unsigned k = rng() % 8; k > 0; --k) j["blocks"].push_back(randomWellTypedBlock(rng));
        auto doc = decodeDoc(j);
        // Unlike in the loop above, a refusal is a failure, since each value has the type its key
        // asks for.
        ASSERT_TRUE(doc) << j.dump(-1, ' ', false, json::error_handler_t::replace);
        SCOPED_TRACE(j.dump(-1, ' ', false, json::error_handler_t::replace));
        expectSoundPackage(*doc);
    }
}

TEST(MakeDocx, FortyMebibyteModelWithManyPictures) {
    std::mt19937 rng(11);
    // In base64 three bytes become four characters, so one picture adds at least 100000 characters
    // and some four hundred blocks are needed to reach 40 MiB.
    const std::size_t pictureBytes = 75000;
    std::vector<std::string> pictures;
    std::vector<DocBlock> blocks;
    std::size_t modelSize = 0;
    int k = 0;
    while (modelSize < (40u << 20)) {
        DocBlock b;
        b.t = "p";
        DocRun r;
        // Blocks 7, 57, 107 and so on carry an address that cannot be decoded. The pictures after
        // them must move up without a gap.
        if (k % 50 == 7) {
            r.img = "data:image/png;base64," + std::string(pictureBytes, '#');  // undecodable: left out
        } else {
            std::string tail(pictureBytes, '\0');
            for (char& c : tail) c = static_cast<char>(rng() & 0xFF);
            // Odd blocks are JPEG and even ones PNG, so both kinds and both extensions take turns.
            std::string bytes = k % 2 ? jpegWith(tail) : pngWith(tail);
            r.img = k % 2 ? testutil::jpegAddress(bytes) : testutil::pngAddress(bytes);
            // Moved only after the address has been made from the bytes. The list holds just the
            // pictures that should be in the package, in their order.
            pictures.push_back(std::move(bytes));
        }
        modelSize += r.img.size();
        b.runs = {textRun("picture " + std::to_string(k)), r};
        blocks.push_back(std::move(b));
        ++k;
    }
    auto bytes = makeDocx("big", "", blocks, fixedTime);
    ASSERT_TRUE(bytes);
    auto entries = testutil::readZip(*bytes);
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), xmlParts.size() + pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Pictures follow the fixed parts, so picture i is found that many places further on.
        const auto& e = (*entries)[xmlParts.size() + i];
        // The dot belongs to the comparison: without it the prefix for picture 1 would also accept
        // "pic10.png".
        ASSERT_TRUE(e.name.starts_with("word/media/pic" + std::to_string(i + 1) + ".")) << e.name;
        // ASSERT, so that the first difference ends the test instead of reporting hundreds of
        // pictures of this size.
        ASSERT_EQ(e.data, pictures[i]) << e.name;
    }
}

}  // namespace
