#include "gzip_page.h"

#include <zlib.h>

#include <exception>
#include <thread>

#include "platform.h"

std::optional<std::string> gzipText(std::string_view text, int level) {
    z_stream z{};
    // Window bits 15 + 16: the gzip wrapper instead of zlib's.
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out;
    int rc = Z_STREAM_ERROR;
    try {
        // One call within zlib's bound; a page is far below zlib's 4 GiB counts.
        out.resize(deflateBound(&z, static_cast<uLong>(text.size())));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = static_cast<uInt>(text.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        rc = deflate(&z, Z_FINISH);
        out.resize(out.size() - z.avail_out);
        out.shrink_to_fit();
    } catch (const std::exception&) {
        rc = Z_MEM_ERROR;
    }
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

GzipPage::GzipPage(std::string text)
    : plain_(std::make_shared<const std::string>(std::move(text))), copy_(std::make_shared<Copy>()) {}

std::shared_ptr<const std::string> GzipPage::gzipped() {
    {
        std::lock_guard hold(copy_->lock);
        if (copy_->zipped || copy_->started) return copy_->zipped;
        if (!copy_->askedBefore) {
            copy_->askedBefore = true;
            return nullptr;
        }
        copy_->started = true;
    }
    try {
        std::thread([copy = copy_, plain = plain_] {
            std::shared_ptr<const std::string> zipped;
            try {
                if (auto text = gzipText(*plain, level)) zipped = std::make_shared<const std::string>(std::move(*text));
            } catch (const std::exception&) {
                // No memory for the copy: the page goes out as it is.
            }
            // zlib's state and the room of the first output, freed now,
            // stay out of the idle program's memory.
            platform::releaseFreeMemory();
            std::lock_guard hold(copy->lock);
            copy->zipped = std::move(zipped);
        }).detach();
    } catch (const std::exception&) {
        // No thread to be had: the page goes out as it is, and a later
        // answer tries again.
        std::lock_guard hold(copy_->lock);
        copy_->started = false;
    }
    return nullptr;
}
