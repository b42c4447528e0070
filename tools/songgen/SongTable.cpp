/*
 * Turns scores into tab-separated song table text, with the preview times worked out from each
 * score's own bars. ToText writes two header rows, then one row per score in the order given,
 * calling PreviewSpan for the two preview columns. Nothing is kept between calls, so a caller that
 * wants sorted rows must sort first.
 */
#include "tools/songgen/SongTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace songgen {
namespace {

// Three decimals, then trailing zeros and a bare point are cut: 12.500 gives 12.5. The point stops
// the loop, so 100.000 becomes 100 and not 1.
std::string Seconds(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

} // namespace

void SongTable::PreviewSpan(const Score& score, double& start, double& end) {
    // Stays at 1 s when no preview section is named or no bar matches it.
    start = 1;
    int bar = 0;
    if (!score.previewSection.empty()) {
        for (const auto& ref : score.Bars()) {
            if (ref.section->name == score.previewSection) {
                start = bar * score.BarSeconds();
                break;
            }
            ++bar;
        }
    }
    // At least one whole bar: with 1.875 s bars, 20 / 1.875 rounds to 11 bars, or 20.625 s.
    const double bars = std::max(1.0, std::round(20.0 / score.BarSeconds()));
    end = std::min(start + bars * score.BarSeconds(), score.LengthSeconds() - score.tail);
}

std::string SongTable::ToText(const std::vector<Score>& scores) {
    std::string out =
        "song id\tsort\ttitle\tartist\ttag\tcover\tcover index\trank\tlevel group\treward\tunlock type\t"
        "unlock cost\ttheme\tscene\tchart\taudio\tpreview start s\tpreview end s\tvolume\tversion\trun "
        "speed\t"
        "difficulty\tsnowflake\tevent unlock\toriginal scene colour\thas hard level\tbeats per "
        "minute\tvideo\thp\n"
        "SongId\tSortId\tName\tAuthor\tRightUpTag\tCover\tCoverIndex\tRank\tLevel\tReward\tUnlockType\t"
        "UnlockNum\tTheme\tScene\tNote\tFile\tTryStart\tTryEnd\tVolume\tVersion\tRunSpeed\tHard\tSnowflake\t"
        "EventUnlockNum\tSceneOriginalColor\tExistHardLevel\tBPM\tMVUrl\tHP\n";
    for (const Score& s : scores) {
        double start = 0, end = 0;
        PreviewSpan(s, start, end);
        // Values must follow the header's column order; the video column is left empty.
        out += std::to_string(s.id) + "\t" + std::to_string(s.sort) + "\t" + s.title + "\t" + s.author +
               "\t0\t" + s.song + "\t0\t0\t" + std::to_string(s.level) + "\t0\t" +
               std::to_string(s.unlockType) + "\t" + std::to_string(s.unlockNum) + "\t0\tPlayScene_1\t" +
               s.song + "\t" + s.song + "\t" + Seconds(start) + "\t" + Seconds(end) + "\t100\t1\t0\t" +
               std::to_string(s.hard) + "\t0_0\t0\t0\t0\t" + Seconds(s.bpm) + "\t\t0\n";
    }
    return out;
}

} // namespace songgen
