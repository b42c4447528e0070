#pragma once
#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace engine {

// Splits [0, count) into up to four contiguous ranges and runs fn(begin, end) for each on its own thread,
// returning when all are done. Small jobs run on the calling thread. Used for whole-clip decoding work, where
// each range writes only its own part of the output.
template <class Fn> void ParallelRanges(std::int64_t count, std::int64_t minPerThread, Fn&& fn) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The browser build has no threads (starting one throws): every job runs on the calling thread.
    const std::int64_t cores = 1;
#else
    const std::int64_t cores = std::clamp<std::int64_t>(std::thread::hardware_concurrency(), 1, 4);
#endif
    const std::int64_t parts =
        std::clamp<std::int64_t>(count / std::max<std::int64_t>(minPerThread, 1), 1, cores);
    if (parts <= 1) {
        fn(std::int64_t{0}, count);
        return;
    }
    std::vector<std::thread> threads;
    for (std::int64_t k = 1; k < parts; ++k)
        threads.emplace_back([&fn, k, parts, count] { fn(count * k / parts, count * (k + 1) / parts); });
    fn(std::int64_t{0}, count / parts);
    for (auto& t : threads)
        t.join();
}

} // namespace engine
