#include "game/level/RingData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"
#include "game/data/TableParser.h"

using TernGames::Field;
using TernGames::TableField;

namespace {

// Bounds that keep every sum and difference of chart values, and the road built from them, finite and
// of a playable size. No song has notes two hours in or lanes thousands of steps off centre.
constexpr double kTimeBound = RingData::MaxTimeMs;
constexpr double kLaneBound = 10000;

const TableField<RingData> kFields[] = {
    Field<&RingData::Line>("Line").Within(RingData::CenterLine - kLaneBound, RingData::CenterLine + kLaneBound),
    Field<&RingData::Width>("Width").Within(-1000, 1000),
    Field<&RingData::Height>("Height").Within(RingData::BaseHeight - kLaneBound,
                                              RingData::BaseHeight + kLaneBound),
    Field<&RingData::Extend>("Extend"),
    Field<&RingData::StartTime>("StartTime").Within(-kTimeBound, kTimeBound),
    Field<&RingData::EndTime>("EndTime").Within(-kTimeBound, kTimeBound),
    Field<&RingData::SoundEffect>("SoundEffect"),
    Field<&RingData::Volume>("Volume"),
    Field<&RingData::Item>("Item"),
    Field<&RingData::Condition>("Condition"),
    Field<&RingData::Action>("Action"),
    Field<&RingData::Color>("Color"),
};

// Line n (from 0) of the text as the table parser counts lines (split at line feeds and carriage returns,
// empty lines dropped), found without splitting the rest; none when the text has fewer lines.
std::optional<std::string_view> NonEmptyLine(std::string_view text, size_t n) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start && n-- == 0) return text.substr(start, end - start);
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::span<const TableField<RingData>> RingData::TableFields() {
    return kFields;
}

std::shared_ptr<RingData> RingData::MakeStartRecord() {
    auto start = std::make_shared<RingData>();
    start->Line = CenterLine;
    start->Width = 1;
    start->Height = BaseHeight;
    start->Extend = static_cast<int32_t>(ExtendType::Extend);
    start->StartTime = -1000;
    start->EndTime = 0;
    start->Color = 1;
    return start;
}

int32_t RingData::RoadPosition(float currentBpm, int32_t timeMs) {
    const float position = currentBpm * static_cast<float>(timeMs) * 8.0f;
    // A cast of a float outside the int range is undefined; a nonsense tempo must not become one.
    if (!std::isfinite(position)) return 0;
    if (position >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (position <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(position);
}

TernGames::TableResult<RingDataArray> RingData::ParseChart(std::string_view chartText) {
    using TernGames::TableParser;
    using Result = TernGames::TableResult<RingDataArray>;
    // A text whose names row names no chart column is not a chart at all, and one without note times
    // would put every note at the song's start.
    if (const std::optional<std::string_view> names = NonEmptyLine(chartText, 1)) {
        bool any = false, times = false;
        for (std::string_view name : TableParser::ParseLine(*names)) {
            for (const auto& f : kFields)
                any |= f.name == name;
            times |= name == "StartTime";
        }
        std::string why;
        if (!any)
            why = "no chart header: line 2 names none of the columns (Line, Width, Height, Extend, StartTime, "
                  "EndTime, Action, Color, ...)";
        else if (!times)
            why = "the required column StartTime is missing from the header";
        if (!why.empty()) {
            engine::Log::Error("chart: " + why);
            return Result::Failed(why);
        }
    }
    const std::shared_ptr<RingData> start[] = {MakeStartRecord()};
    Result parsed = TableParser::ParseValue<RingData>(chartText, 0, start);
    if (!parsed) return parsed;
    auto refuse = [](std::string why) {
        engine::Log::Error("chart: " + why);
        return Result::Failed(std::move(why));
    };
    const size_t notes = parsed.Value().size() - 1;
    if (notes > static_cast<size_t>(MaxNotes))
        return refuse("the chart has " + std::to_string(notes) + " notes; at most " + std::to_string(MaxNotes) +
                      " make one song");
    long long items = 0;
    for (size_t i = 1; i < parsed.Value().size(); ++i) {
        const RingData& r = *parsed.Value()[i];
        if (r.EndTime < 0)
            return refuse("note " + std::to_string(i) + " has a negative EndTime (" + std::to_string(r.EndTime) +
                          "): 0 is an ordinary note, a time above 0 ends a held note");
        if (i >= 2 && r.StartTime > parsed.Value()[i - 1]->StartTime &&
            r.StartTime - parsed.Value()[i - 1]->StartTime < MinNoteGapMs)
            return refuse("note " + std::to_string(i) + " (StartTime " + std::to_string(r.StartTime) + ") comes " +
                          std::to_string(r.StartTime - parsed.Value()[i - 1]->StartTime) + " ms after note " +
                          std::to_string(i - 1) + "; notes must be at least " + std::to_string(MinNoteGapMs) +
                          " ms (one physics step) apart");

        // Notes on one spot would pile their pieces on each other, every pair of them a contact.
        if (i >= 2 && r.StartTime <= parsed.Value()[i - 1]->StartTime) {
            std::string why = "note " + std::to_string(i) + " (StartTime " + std::to_string(r.StartTime) +
                              ") does not come after note " + std::to_string(i - 1) + " (StartTime " +
                              std::to_string(parsed.Value()[i - 1]->StartTime) + "): note times must rise";
            engine::Log::Error("chart: " + why);
            return Result::Failed(why);
        }
        if (r.ItemCount() > MaxItems) {
            std::string why = "note " + std::to_string(i) + " carries " + std::to_string(r.ItemCount()) +
                              " items in its Action; at most " + std::to_string(MaxItems) + " stand on one note";
            engine::Log::Error("chart: " + why);
            return Result::Failed(why);
        }
        items += r.ItemCount(); // a song pays at most MaxChartItems boxes
        if (items > MaxChartItems)
            return refuse("the chart's notes carry more than " + std::to_string(MaxChartItems) +
                          " boxes and flags in all (the limit is reached at note " + std::to_string(i) + ")");
    }
    return parsed;
}

int RingData::ItemCount() const {
    int n = 0;
    std::string_view rest = Action;
    while (!rest.empty()) {
        const size_t bar = rest.find('|');
        const std::string_view word = rest.substr(0, bar);
        n += word == "box" || word == "flag";
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return n;
}

std::optional<std::string> RingData::CheckTempo(float bpm) {
    // A tempo that went through beats per millisecond may be a hair off its bound.
    constexpr float kSlack = 1e-3f;
    if (bpm >= MinBpm - kSlack && bpm <= MaxBpm + kSlack) return std::nullopt;
    char text[96];
    std::snprintf(text, sizeof text, "the tempo %g BPM is out of range (%g to %g)", static_cast<double>(bpm),
                  static_cast<double>(MinBpm), static_cast<double>(MaxBpm));
    return std::string(text);
}

void RingData::Link(const RingDataArray& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) continue;
        RingData& r = *records[i];
        r.Num = static_cast<int32_t>(i + 1);
        r.NextRingData = i + 1 < records.size() ? records[i + 1] : std::weak_ptr<RingData>();
        r.lastRingData = i > 0 ? records[i - 1] : std::weak_ptr<RingData>();
    }
}
