#include "run/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace tarvek {

namespace {

// "<pid> <host>", as the holder writes it into the file.
std::string holder_text() {
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    std::string text = std::to_string(::getpid());
    if (host[0] != '\0') text += std::string(" ") + host;
    return text + "\n";
}

// Who holds the lock, from what the holder wrote: "process 123 on host",
// with anything but printable characters dropped.
std::string holder_of(int fd) {
    char text[256] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid, host;
    std::string* field = &pid;
    for (ssize_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' && field == &pid) {
            field = &host;
        } else if (c == '\n') {
            break;
        } else if (c > ' ' && c < 0x7f) {
            *field += c;
        }
    }
    if (pid.empty()) return "a process that has not yet written its number";
    return "process " + pid + (host.empty() ? "" : " on " + host);
}

bool same_file(int fd, const std::string& path) {
    struct stat open_file {
    }, named{};
    return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

std::string RunLock::take(const std::string& path, std::string& warning) {
    release();
    const auto without = [&](const char* reason) {
        warning = "Could not lock " + path + " (" + reason +
                  "); the run goes on, but nothing keeps a second run from writing the same "
                  "files.";
        return std::string();
    };
    // The holder removes the file as it lets go: a file opened just before
    // that is no longer the lock, and is opened again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return without(std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                const std::string holder = holder_of(fd);
                ::close(fd);
                return "Another run is writing the files of this output prefix: " + holder +
                       " holds " + path + ". Wait for it to end, or choose another output prefix.";
            }
            ::close(fd);
            return without(std::strerror(error));
        }
        if (same_file(fd, path)) {
            const std::string text = holder_text();
            // The lock holds all the same when its holder cannot be written.
            const bool named =
                ::ftruncate(fd, 0) == 0 &&
                ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
            static_cast<void>(named);
            fd_ = fd;
            path_ = path;
            return {};
        }
        ::close(fd);
    }
    return without("it was replaced again and again");
}

void RunLock::release() {
    if (fd_ < 0) return;
    // Removed while still held, so that no one takes a lock on a file that
    // is no longer there.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace tarvek
