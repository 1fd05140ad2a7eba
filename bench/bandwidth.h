// The machine's memory bandwidth on one thread, measured as a stream-like
// program does: arrays far larger than the last-level cache, read, written
// or both, in order. Used by bandwidth_bench.cpp and by the floor of an
// iteration in sampler_bench.cpp.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvek {

// Doubles in each array: 512 MiB, more than ten times the last-level cache
// of the machines measured.
constexpr int64_t stream_doubles = int64_t{1} << 26;

// Arrays of stream_doubles doubles, filled once (so that their pages exist).
struct StreamArrays {
    std::vector<double> a, b, c;
    StreamArrays();
};

// One pass of each kind; each returns what it summed or nothing.
double stream_read(const StreamArrays& s);     // sum of a: 8 bytes read per element
void stream_write(StreamArrays& s, double v);  // a = v: 8 bytes written
void stream_copy(StreamArrays& s);             // a = b: 8 read, 8 written
void stream_triad(StreamArrays& s, double k);  // a = b + k c: 16 read, 8 written

// Bytes per second of reading alone and of writing alone, each the best of
// three passes on this thread's processor clock.
struct Bandwidth {
    double read = 0;
    double write = 0;
};
Bandwidth measured_bandwidth();

}  // namespace tarvek
