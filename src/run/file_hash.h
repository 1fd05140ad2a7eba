// Hashing the bytes of files: the input a run read, the results files a
// checkpoint covers and the checkpoint itself. FNV-1a of 64 bits: quick, and
// enough to tell a changed or replaced file (it is no defence against a file
// made on purpose to collide).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input/message_sink.h"

namespace tarvek {

inline constexpr uint64_t fnv_offset = 14695981039346656037ULL;

// Adds `n` bytes to the hash `h`.
inline void fnv_add(uint64_t& h, const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
}

// The hash of a stream whose `count` bytes made `h`: the count is hashed after
// them, so that streams of different lengths differ.
uint64_t fnv_end(uint64_t h, uint64_t count);

// Adds the bytes of the file at `path` from offset `from` up to offset `to`
// (to its end when `to` is negative) to `h`; `count` gets the number added.
// `stop` is asked between pieces of a mebibyte. False with `problem` (the
// path and the reason) when the file cannot be read, ends before `to`, or a
// stop was asked for.
bool hash_file_bytes(const std::string& path, int64_t from, int64_t to, uint64_t& h, int64_t& count,
                     MessageSink& stop, std::string& problem);

}  // namespace tarvek
