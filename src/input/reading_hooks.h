// What a long reading of a source file asks of its caller: whether the user
// wants it to stop, and (variant files) where to show how far it has come.
#pragma once

#include <cstdint>
#include <functional>

namespace tarvek {

// Called every few thousand sites with the number of sites read so far.
using ProgressCall = std::function<void(int64_t)>;

struct ReadingHooks {
    ProgressCall progress;                 // may be empty
    std::function<bool()> stop_requested;  // polled between lines and records; may be empty
};

// The words of a reading ended by a stop request, after the file and line.
inline constexpr const char* stopped_reading_text =
    "reading was stopped before the end of the file";

}  // namespace tarvek
