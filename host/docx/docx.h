// The Word file writer: turns the document model that the editor sends (Doc)
// into a complete WordprocessingML package (.docx) in memory.
//
// The XML is written by joining fixed fragments and escaped text. The
// document, its tables and the section are right to left, in Hebrew, on A4
// pages with a footer holding the credit line; each paragraph takes its
// direction from its own text, so an English question reads left to right.
// The pictures of one document are collected in a DocxContext passed through
// the pieces, so documents can be written side by side without a lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "result.h"
#include "texts.h"

// One run of text, or one picture when `img` is not empty.
struct DocRun {
    std::string text;       // each line feed is a line break
    std::string img;        // "data:image/png;base64,..." or "data:image/jpeg;base64,..."
    std::int64_t w = 0;     // picture width in points, 1..500, else 80
    std::int64_t h = 0;     // picture height in points, 1..700, else the width
    bool b = false;         // bold
    std::string color;      // six hexadecimal digits, else no colour
    std::int64_t size = 0;  // points, 1..96, else the block's default size
};

struct DocCell {
    std::vector<std::vector<DocRun>> paras;  // no paragraphs: one empty paragraph
    std::string shade;                       // fill: six hexadecimal digits, else none
};

struct DocBlock {
    std::string t;  // "p", "h1", "h2", "break", "table"; anything else writes nothing
    std::vector<DocRun> runs;                  // p, h1, h2
    std::string align;                         // p, h1, h2: "center" centres
    std::vector<std::vector<DocCell>> rows;    // table: first cell of a row at the right
    bool head = false;                         // table: first row repeats on each page
    std::vector<std::int64_t> widths;          // table: per cent of the width, by column
    std::int64_t height = 0;                   // table: least row height in points; 0 none
    std::string border;                        // table: "dashed", else single lines
    std::int64_t space = 0;                    // p: space after in points; 0 means 6
    bool keep = false;                         // p: keep with next; table: each row with the next
    bool center = false;                       // table: centre every cell both ways
};

struct Doc {
    std::string title;   // core properties only
    std::string credit;  // footer text on every page
    std::vector<DocBlock> blocks;
};

// A picture collected while the body is written; its place in the list,
// counted from 1, is its number in every part name and id.
struct DocPic {
    std::string ext;   // "png" or "jpg"
    std::string data;  // the picture's bytes
};

// What one document gathers while its body is written.
struct DocxContext {
    std::vector<DocPic> pics;
};

// Reads the model from its JSON form. Every key is optional (missing or null:
// the empty value); unknown keys are ignored; a key is found by its exact
// name, else by its name in any ASCII letter case. A value of the wrong JSON
// type anywhere, or a number that is not whole where a whole number belongs,
// gives the invalid-data error.
Result<Doc> decodeDoc(const nlohmann::json& j);

// The text escaped for XML content: & < > " ' tab, line feed and carriage
// return as references; invalid UTF-8 bytes and characters XML does not allow
// as U+FFFD.
std::string xmlText(std::string_view text);

// One paragraph: style (empty for none), alignment ("center" centres),
// default run size and space after in points, keep-with-next. Its direction
// comes from its text: left to right when the first strong character of its
// runs is of a left-to-right script (an English question), else right to left
// (Hebrew, Hebrew with English words or numbers inside, or no letter at all).
std::string paraXMLKeep(DocxContext& ctx, const std::vector<DocRun>& runs, std::string_view style,
                        std::string_view align, std::int64_t defaultSize, std::int64_t spaceAfter,
                        bool keep);

// One run, text or picture, with the default size in points, of a paragraph
// that reads right to left or not.
std::string runXML(DocxContext& ctx, std::int64_t defaultSize, const DocRun& run, bool rightToLeft = true);

// One picture run, adding the picture to ctx.pics; empty when `img` is not a
// decodable png or jpeg data address (the picture then takes no number).
std::string picXML(DocxContext& ctx, const DocRun& run);

// One table and the empty paragraph behind it; empty when it has no cells.
std::string tableXML(DocxContext& ctx, const DocBlock& block);

// One block of the body by its type.
std::string blockXML(DocxContext& ctx, const DocBlock& block);

// The relationship lines of all pictures in ctx.pics, each ending with a line feed.
std::string picRels(const DocxContext& ctx);

// The complete package. Fails only when the ZIP writer fails, with the
// Word-file saving error; never on the model's content. `now` goes into the
// core properties as the creation and modification time.
Result<std::string> makeDocx(std::string_view title, std::string_view credit,
                             const std::vector<DocBlock>& blocks,
                             std::chrono::system_clock::time_point now);
Result<std::string> makeDocx(std::string_view title, std::string_view credit,
                             const std::vector<DocBlock>& blocks);

// The error of a model that cannot be decoded (the invalid-data text of the API).
inline constexpr std::string_view docDecodeError = texts::invalidData;
// The error of a Word file that cannot be made or written.
inline constexpr std::string_view docxSaveError = texts::wordFailed;
