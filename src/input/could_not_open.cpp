/*
 * Saves errno before building the exception, which could change it; zero gives "unknown error".
 */
#include "input/could_not_open.h"

#include <cerrno>
#include <cstring>

namespace tarvek {

void throw_could_not_open(const std::string& path) {
    const int err = errno;
    throw CouldNotOpenFile(path, err != 0 ? std::strerror(err) : "unknown error");
}

}  // namespace tarvek
