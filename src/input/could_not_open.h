// A file that cannot be opened ends the program with exit status 1 after the
// message "Could not open file". The library throws this; the program's edge
// (command line or window) shows the message and ends the process, and the
// unwinding closes and flushes every file already open.
#pragma once

#include <stdexcept>
#include <string>

namespace tarvek {

inline constexpr const char* could_not_open_text = "Could not open file";

struct CouldNotOpenFile : std::runtime_error {
    std::string path;    // the file that could not be opened
    std::string reason;  // the system's reason (strerror of errno)
    CouldNotOpenFile(std::string p, std::string r)
        : std::runtime_error(could_not_open_text), path(std::move(p)), reason(std::move(r)) {}
};

// "Could not open file", then on its own line the path and the reason.
inline std::string could_not_open_message(const std::string& path, const std::string& reason) {
    return std::string(could_not_open_text) + "\n" + path + ": " + reason;
}

// Throws CouldNotOpenFile for `path` with the reason taken from errno.
[[noreturn]] void throw_could_not_open(const std::string& path);

}  // namespace tarvek
