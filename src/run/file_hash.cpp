/*
 * Reads a byte range of a file in pieces and folds them into a running FNV-1a hash that the caller
 * owns. The caller sets the starting value, may carry one hash through several calls, and closes
 * it with fnv_end. After a false return, the hash and count still hold the pieces read before the
 * failure.
 */
#include "run/file_hash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "input/could_not_open.h"

namespace tarvek {

uint64_t fnv_end(uint64_t h, uint64_t count) {
    fnv_add(h, reinterpret_cast<const char*>(&count), sizeof count);
    return h;
}

bool hash_file_bytes(const std::string& path, int64_t from, int64_t to, uint64_t& h, int64_t& count,
                     MessageSink& stop, std::string& problem) {
    count = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    std::vector<char> piece(size_t{1} << 20);
    off_t at = from;
    bool ok = true;
    while (ok && (to < 0 || at < to)) {
        if (stop.stop_requested()) {
            problem = path + ": reading was stopped before the end of the file";
            ok = false;
            break;
        }
        size_t want = piece.size();
        // The loop condition keeps to - at positive here. A range of 1.5 MiB is read as 1048576
        // and then 524288 bytes.
        if (to >= 0) want = std::min<size_t>(want, static_cast<size_t>(to - at));
        const ssize_t n = ::pread(fd, piece.data(), want, at);
        // An interrupted read moved nothing, so the same offset is tried again after another look
        // at the stop request.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = "Could not read file\n" + path + ": " + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            if (to >= 0) {
                problem = path + " ends after " + std::to_string(at) + " bytes, before byte " +
                          std::to_string(to);
                ok = false;
            }
            break;
        } else {
            fnv_add(h, piece.data(), static_cast<size_t>(n));
            at += n;
            count += n;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace tarvek
