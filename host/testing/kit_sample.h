// A sample of the document model that the editor sends for the print kit of
// a quiz, shaped as the editor builds it: the host's guide (one table per
// category), an answer sheet per team, question cards eight to a page, the
// score table and a diploma per team. Used by the round-trip test and the
// benchmark of the Word file writer.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace kitsample {

namespace he {
inline constexpr std::string_view guideSub = "מדריך למנחה · ";
inline constexpr std::string_view sheet = "דף תשובות";
inline constexpr std::string_view teamLabel = "הקבוצה: ";
inline constexpr std::string_view scores = "טבלת ניקוד";
inline constexpr std::string_view diploma = "תעודת הוקרה";
inline constexpr std::string_view grantedTo = "מוענקת לקבוצה";
inline constexpr std::string_view points = "נק׳";
inline constexpr std::string_view question = "השאלה";
inline constexpr std::string_view answer = "התשובה";
inline constexpr std::string_view total = "סה״כ";
inline constexpr std::string_view forHost = "✂ למנחה: ";
inline constexpr std::string_view atEnd = "בסוף המשחק";
inline constexpr std::string_view category = "קטגוריה";
inline constexpr std::string_view place = "מקום:";
inline constexpr std::string_view score = "ניקוד:";
inline constexpr std::string_view participation = "על השתתפות מצוינת ב";
inline constexpr std::string_view quiz = "חידון";
inline constexpr std::string_view team = "הקבוצה";
inline constexpr std::string_view board = "לוח קטגוריות. כל קבוצה בתורה בוחרת קטגוריה וניקוד.";
inline constexpr std::string_view doubleRule = "שאלה אחת מוסתרת בלוח, ושווה פי שניים";
inline constexpr std::string_view wrong = "מורידים את הנקודות של השאלה";
inline constexpr std::string_view form = "צורת המשחק";
inline constexpr std::string_view doubleLabel = "שאלה כפולה";
inline constexpr std::string_view wrongLabel = "תשובה לא נכונה";
inline constexpr std::string_view timeLabel = "זמן לשאלה";
inline constexpr std::string_view seconds = "שניות";
inline constexpr std::string_view kitTitle = "ערכת חידון";
inline constexpr std::string_view letters[4] = {"א", "ב", "ג", "ד"};
}  // namespace he

inline nlohmann::json run(std::string text, nlohmann::json more = nlohmann::json::object()) {
    more["text"] = std::move(text);
    return more;
}

inline nlohmann::json cell(nlohmann::json runs, std::string shade = "") {
    nlohmann::json c = {{"paras", nlohmann::json::array({std::move(runs)})}};
    if (!shade.empty()) c["shade"] = shade;
    return c;
}

// The kit of a quiz with `categories` categories of `perCategory` questions
// and `teams` teams, in the board form.
inline nlohmann::json kitModel(int categories = 6, int perCategory = 10, int teams = 8) {
    using nlohmann::json;
    const std::string ink = "1F3A93", c = "C0392B";
    const std::string teamColors[] = {"E74C3C", "2980B9", "27AE60", "8E44AD", "F39C12", "16A085", "D35400", "2C3E50"};
    const std::string name = std::string(he::quiz) + " 2025";
    json blocks = json::array();
    auto page = [&] {
        if (!blocks.empty()) blocks.push_back({{"t", "break"}});
    };
    auto title = [&](std::string sub) {
        blocks.push_back({{"t", "h1"}, {"runs", {run(name, {{"color", ink}})}}});
        blocks.push_back({{"t", "p"}, {"runs", {run(std::move(sub), {{"color", "555555"}})}}});
    };
    struct Question {
        std::string category, text, options, answer, note;
        int points;
    };
    std::vector<Question> questions;
    for (int k = 0; k < categories; ++k) {
        for (int q = 0; q < perCategory; ++q) {
            Question x;
            x.category = std::string(he::category) + " " + std::to_string(k + 1);
            x.text = std::string(he::board) + " " + std::to_string(q + 1) + "?";
            if (q % 3 == 1) {
                for (int o = 0; o < 4; ++o)
                    x.options += (o ? "   " : "") + std::string(he::letters[o]) + ". " + std::string(he::answer) + " " +
                                 std::to_string(o + 1);
                x.answer = std::string(he::letters[q % 4]) + ". " + std::string(he::answer) + " " + std::to_string(q % 4 + 1);
            } else {
                x.answer = std::string(he::wrong) + " " + std::to_string(q);
            }
            if (q % 4 == 3) x.note = std::string(he::doubleRule);
            x.points = (q + 1) * 100;
            questions.push_back(std::move(x));
        }
    }

    // Guide.
    page();
    title(std::string(he::guideSub) + std::string(he::kitTitle));
    for (std::string_view label : {he::form, he::timeLabel, he::doubleLabel, he::wrongLabel})
        blocks.push_back({{"t", "p"}, {"space", 2},
                          {"runs", {run(std::string(label) + ": ", {{"b", true}}), run(std::string(he::board))}}});
    for (int k = 0; k < categories; ++k) {
        const std::string label = questions[static_cast<std::size_t>(k * perCategory)].category;
        blocks.push_back({{"t", "h2"}, {"runs", {run(label, {{"color", ink}})}}});
        json rows = json::array();
        json head = json::array();
        for (std::string_view h : {he::points, he::question, he::answer})
            head.push_back(cell({run(std::string(h), {{"b", true}, {"color", "FFFFFF"}})}, ink));
        rows.push_back(head);
        for (int q = 0; q < perCategory; ++q) {
            const Question& x = questions[static_cast<std::size_t>(k * perCategory + q)];
            json qc = {{"paras", {{run(x.text)}}}};
            if (!x.options.empty()) qc["paras"].push_back({run(x.options, {{"size", 10}, {"color", "555555"}})});
            json ac = {{"paras", {{run(x.answer, {{"b", true}, {"color", "0F5132"}})}}}};
            if (!x.note.empty()) ac["paras"].push_back({run(x.note, {{"size", 9}, {"color", "6B6B78"}})});
            rows.push_back({cell({run(std::to_string(x.points), {{"b", true}})}), qc, ac});
        }
        blocks.push_back({{"t", "table"}, {"head", true}, {"widths", {10, 55, 35}}, {"rows", rows}});
    }
    blocks.push_back({{"t", "h2"}, {"runs", {run(std::string(he::atEnd), {{"color", ink}})}}});
    blocks.push_back({{"t", "p"}, {"runs", {run(std::string(he::grantedTo))}}});

    // Answer sheets.
    for (int t = 0; t < teams; ++t) {
        page();
        title(std::string(he::sheet));
        blocks.push_back({{"t", "h2"},
                          {"runs", {run(std::string(he::teamLabel) + std::string(he::team) + " " + std::to_string(t + 1),
                                        {{"color", teamColors[t % 8]}})}}});
        for (int k = 0; k < categories; ++k) {
            blocks.push_back({{"t", "p"}, {"space", 2}, {"keep", true},
                              {"runs", {run(questions[static_cast<std::size_t>(k * perCategory)].category,
                                            {{"b", true}, {"color", ink}})}}});
            json rows = json::array();
            for (int q = 0; q < perCategory; ++q)
                rows.push_back({cell({run(std::to_string((q + 1) * 100), {{"b", true}})}), cell(json::array())});
            blocks.push_back({{"t", "table"}, {"widths", {12, 88}}, {"height", 18}, {"keep", true}, {"rows", rows}});
        }
    }

    // Question cards, eight to a page.
    for (std::size_t g = 0; g < questions.size(); g += 8) {
        page();
        json rows = json::array();
        for (std::size_t i = g; i < std::min(g + 8, questions.size()); i += 2) {
            json row = json::array();
            for (std::size_t j = i; j < i + 2; ++j) {
                if (j >= std::min(g + 8, questions.size())) {
                    row.push_back(cell(json::array()));
                    continue;
                }
                const Question& x = questions[j];
                json paras = json::array();
                paras.push_back({run(x.category + " \xC2\xB7 " + std::to_string(x.points) + " " + std::string(he::points),
                                     {{"b", true}, {"size", 10}, {"color", ink}})});
                paras.push_back({run(x.text, {{"b", true}, {"size", 13}})});
                if (!x.options.empty()) paras.push_back({run(x.options, {{"size", 11}})});
                paras.push_back({run(std::string(he::forHost), {{"size", 9}, {"color", "666666"}}),
                                 run(x.answer, {{"b", true}, {"size", 9}, {"color", "0F5132"}})});
                row.push_back({{"paras", paras}});
            }
            rows.push_back(row);
        }
        blocks.push_back({{"t", "table"}, {"border", "dashed"}, {"widths", {50, 50}}, {"height", 170}, {"rows", rows}});
    }

    // Score table.
    page();
    title(std::string(he::scores));
    const int w = 66 / (categories + 1);
    json widths = {34};
    json head = {cell({run(std::string(he::team), {{"b", true}})}, "EEEEEE")};
    for (int k = 0; k < categories; ++k) {
        widths.push_back(w);
        head.push_back(cell({run(questions[static_cast<std::size_t>(k * perCategory)].category, {{"b", true}, {"size", 10}})},
                            "EEEEEE"));
    }
    widths.push_back(w);
    head.push_back(cell({run(std::string(he::total), {{"b", true}})}, "EEEEEE"));
    json rows = {head};
    for (int t = 0; t < teams; ++t) {
        json row = {cell({run(std::string(he::team) + " " + std::to_string(t + 1), {{"b", true}})})};
        for (int k = 0; k <= categories; ++k) row.push_back(cell(json::array()));
        rows.push_back(row);
    }
    blocks.push_back({{"t", "table"}, {"head", true}, {"height", 26}, {"widths", widths}, {"rows", rows}});

    // Diplomas.
    for (int t = 0; t < teams; ++t) {
        page();
        auto line = [&](std::string text, int size, std::string color, bool bold) {
            json r = run(std::move(text), {{"size", size}});
            if (!color.empty()) r["color"] = color;
            if (bold) r["b"] = true;
            blocks.push_back({{"t", "p"}, {"align", "center"}, {"space", 10}, {"runs", {r}}});
        };
        line("\n\n\n", 12, "", false);
        line(std::string(he::diploma), 40, ink, true);
        line(std::string(he::grantedTo), 16, "", false);
        line(std::string(he::team) + " " + std::to_string(t + 1), 30, c, true);
        line(std::string(he::participation) + name, 16, "", false);
        // Not "\n" + std::string(...): g++ 12 at -O3 reports a false -Wrestrict
        // inside the standard library for a literal + a temporary.
        line(std::string("\n").append(he::place) + " " + std::string(14, '_'), 16, "", false);
        line(std::string(he::score) + " " + std::string(14, '_'), 16, "", false);
        line(std::string(he::atEnd), 16, c, true);
    }
    return {{"title", name}, {"credit", std::string(he::kitTitle) + " \xC2\xB7 Zelfira"}, {"blocks", blocks}};
}

}  // namespace kitsample
