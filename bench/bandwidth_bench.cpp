// Memory bandwidth of one thread and of two, stream-like: read, write, copy
// and triad over arrays of 512 MiB each. Every case reports bytes_per_second
// over the bytes its loop reads and writes (a write counted once, though the
// processor may also read the line it writes).
#include <benchmark/benchmark.h>
#include <omp.h>
#include <time.h>

#include <algorithm>

#include "bandwidth.h"

namespace tarvek {

// The three arrays take 1.5 GiB together, and the thread that constructs them writes every
// element.
StreamArrays::StreamArrays()
    : a(static_cast<size_t>(stream_doubles), 1.0),
      b(static_cast<size_t>(stream_doubles), 2.0),
      c(static_cast<size_t>(stream_doubles), 3.0) {}

// Four separate sums let the additions overlap instead of each waiting for the one before, so that
// memory rather than the adder sets the pace. The step of 4 needs stream_doubles to be a multiple
// of 4, as 2^26 is; otherwise a[k + 3] would run past the end in the last round.
double stream_read(const StreamArrays& s) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const double* a = s.a.data();
#pragma omp parallel for schedule(static) reduction(+ : s0, s1, s2, s3)
    for (int64_t k = 0; k < stream_doubles; k += 4) {
        s0 += a[k];
        s1 += a[k + 1];
        s2 += a[k + 2];
        s3 += a[k + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

void stream_write(StreamArrays& s, double v) {
    double* a = s.a.data();
#pragma omp parallel for schedule(static)
    for (int64_t k = 0; k < stream_doubles; ++k) a[k] = v;
}

void stream_copy(StreamArrays& s) {
    double* a = s.a.data();
    const double* b = s.b.data();
#pragma omp parallel for schedule(static)
    for (int64_t k = 0; k < stream_doubles; ++k) a[k] = b[k];
}

void stream_triad(StreamArrays& s, double scale) {
    double* a = s.a.data();
    const double* b = s.b.data();
    const double* c = s.c.data();
#pragma omp parallel for schedule(static)
    for (int64_t k = 0; k < stream_doubles; ++k) a[k] = b[k] + scale * c[k];
}

namespace {

double thread_cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Built at the first call and shared by measured_bandwidth and the stream cases, so a program that
// calls neither never allocates them. Passes overwrite a, while b and c keep their 2.0 and 3.0.
StreamArrays& arrays() {
    static StreamArrays s;
    return s;
}

}  // namespace

Bandwidth measured_bandwidth() {
    // The passes run at the first call only; later calls return the stored result.
    static const Bandwidth measured = [] {
        StreamArrays& s = arrays();
        const double bytes = 8.0 * static_cast<double>(stream_doubles);
        const int saved = omp_get_max_threads();
        // thread_cpu_seconds counts the calling thread alone: with a second thread sharing the
        // loop, half the work would go untimed and the rate would come out about doubled.
        omp_set_num_threads(1);
        Bandwidth best;
        for (int pass = 0; pass < 3; ++pass) {
            double start = thread_cpu_seconds();
            benchmark::DoNotOptimize(stream_read(s));
            // The highest rate is kept, since disturbances slow a pass down. A pass of 536,870,912
            // bytes in 0.05 s counts as about 10.7 GB/s.
            best.read = std::max(best.read, bytes / (thread_cpu_seconds() - start));
            start = thread_cpu_seconds();
            stream_write(s, pass);
            benchmark::ClobberMemory();
            best.write = std::max(best.write, bytes / (thread_cpu_seconds() - start));
        }
        // Gives the caller's later parallel regions their thread count back.
        omp_set_num_threads(saved);
        return best;
    }();
    return measured;
}

namespace {

// One kind of pass with `threads` threads; `bytes` per element.
template <typename Pass>
void stream_case(benchmark::State& state, int64_t bytes, Pass pass) {
    StreamArrays& s = arrays();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pass(s);
        benchmark::ClobberMemory();
    }
    // For the triad, 24 bytes times 2^26 elements makes about 1.61 GB per iteration.
    state.SetBytesProcessed(state.iterations() * stream_doubles * bytes);
}

void BM_StreamRead(benchmark::State& state) {
    stream_case(state, 8, [](StreamArrays& s) { benchmark::DoNotOptimize(stream_read(s)); });
}
void BM_StreamWrite(benchmark::State& state) {
    stream_case(state, 8, [](StreamArrays& s) { stream_write(s, 4.0); });
}
void BM_StreamCopy(benchmark::State& state) {
    stream_case(state, 16, [](StreamArrays& s) { stream_copy(s); });
}
void BM_StreamTriad(benchmark::State& state) {
    stream_case(state, 24, [](StreamArrays& s) { stream_triad(s, 3.0); });
}
// Wall-clock time is the divisor because, with two threads, the main thread's processor time
// covers only its own share of the pass.
BENCHMARK(BM_StreamRead)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamWrite)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamCopy)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamTriad)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvek
