/*
 * Measures how fast RingData::ParseChart reads a generated tab-separated chart of 5,000 notes. The
 * text is built once before the timed loop from a fixed seed, so each iteration parses the same
 * input.
 */
#include <string>

#include <benchmark/benchmark.h>

#include "game/level/RingData.h"

namespace {

// A chart shaped like the shipped ones: lane and height changes, stretched and held notes, items, colours.
std::string MakeChart(int notes) {
    std::string text =
        "lane\twidth\theight\textend\tstart\tend\tsfx\tvol\titem\tcond\taction\tcolour\n"
        "Line\tWidth\tHeight\tExtend\tStartTime\tEndTime\tSoundEffect\tVolume\tItem\tCondition\t"
        "Action\tColor\n";
    unsigned seed = 12345;
    // Drops the low 16 bits because they repeat with short periods in this kind of generator, and
    // the small remainders taken below would show it.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    int time = 0;
    for (int i = 0; i < notes; ++i) {
        time += 250 + static_cast<int>(next() % 4) * 125;
        const bool held = next() % 17 == 0;
        const char* action = i % 16 == 0 ? "flag" : (next() % 5 == 0 ? "box" : "");
        text += std::to_string(254 + next() % 5) + "\t" + (next() % 7 == 0 ? "1.5" : "1") + "\t" +
                std::to_string(9 + next() % 3) + "\t" + std::to_string(next() % 3 == 0 ? 1 : 0) + "\t" +
                std::to_string(time) + "\t" + std::to_string(held ? time + 375 : 0) + "\t0\t0\t0\t0\t" +
                action + "\t" + std::to_string(1 + next() % 4) + "\n";
        // Moves on to the held note's end, so the next note starts at least 250 after it. A note
        // held from 1000 ends at 1375, and the next starts at 1625 or later.
        if (held) time += 375;
    }
    return text;
}

void BM_ParseChart5000(benchmark::State& state) {
    const std::string chart = MakeChart(5000);
    for (auto _ : state) {
        auto result = RingData::ParseChart(chart);
        // The parser returns one entry more than the note rows written, hence 5001.
        if (!result.IsOk() || result.Value().size() != 5001) state.SkipWithError("chart did not parse");
        benchmark::DoNotOptimize(result.Value().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chart.size()));
    state.counters["bytes"] = static_cast<double>(chart.size());
}
BENCHMARK(BM_ParseChart5000)->Unit(benchmark::kMicrosecond);

} // namespace
