// A page held in memory for the life of the process, with a gzip copy of it
// made once, later, on a thread of its own: the program's start and a client
// that takes only the page as it is never pay for the compression, and no
// answer waits for it. The copy is made when the page is asked for gzip the
// second time: a page asked once (the one window of most runs) is not worth
// the compression's CPU nor the copy's memory.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The text in the gzip format (one member, no name, no time), deflated at
// `level` (1 fastest to 9 smallest); empty when zlib fails.
std::optional<std::string> gzipText(std::string_view text, int level);

class GzipPage {
public:
    // The copy is deflated at level 9: it is made once, off the answers'
    // path, so its few milliseconds more than level 6 cost nothing an answer
    // waits for. (On the editor page the two differ by a hundred bytes: most
    // of its compressed size is its pictures' base64.)
    static constexpr int level = 9;

    explicit GzipPage(std::string text);

    const std::shared_ptr<const std::string>& plain() const { return plain_; }
    // The gzip copy once it is made; empty until then, and forever when zlib
    // fails. The second call (and, while no thread can be started, every later
    // one) starts making it on a thread of its own. Safe from any thread.
    std::shared_ptr<const std::string> gzipped();

private:
    // Shared with the thread that makes the copy, which may outlive the page.
    struct Copy {
        std::mutex lock;  // guards `askedBefore`, `started` and `zipped`
        bool askedBefore = false;
        bool started = false;
        std::shared_ptr<const std::string> zipped;
    };

    std::shared_ptr<const std::string> plain_;
    std::shared_ptr<Copy> copy_;
};
