#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "game/data/TableField.h"
#include "game/data/TableResult.h"

class NormalRoad;
class ObstacleRoad;
class RingData;

enum class ExtendType : int32_t { NonExtend = 0, Extend = 1 };

// The level's timeline: the start record, then one record per chart note in play order. Records are shared:
// a tile, a strip or the game manager's current record keeps its record (and the chart's other notes, which
// are allocated together) alive after the array is dropped.
using RingDataArray = std::vector<std::shared_ptr<RingData>>;

// One note of a song's chart: when it sounds, where its tile lies and what stands on it.
class RingData {
public:
    // Read from the chart's columns.
    int32_t Line = 0;
    float Width = 0;
    int32_t Height = 0;
    int32_t Extend = 0;
    int32_t StartTime = 0;
    int32_t EndTime = 0;
    int32_t SoundEffect = 0;
    int32_t Volume = 0;
    int32_t Item = 0;
    int32_t Condition = 0;
    std::string Action;
    int32_t Color = 0;

    // Filled by the road builder and the game manager. Neighbour links are weak so the array alone owns
    // the chain; a link reads as empty once its record has gone with the level.
    std::weak_ptr<RingData> lastRingData;
    std::weak_ptr<RingData> NextRingData;
    float FlyGravity = 0;
    engine::Ref<::NormalRoad> NormalRoad;
    engine::Ref<::ObstacleRoad> ObstacleRoadLeft;
    engine::Ref<::ObstacleRoad> ObstacleRoadRight;
    int32_t Num = 0;

    static constexpr int32_t CenterLine = 256;
    static constexpr int32_t BaseHeight = 10;
    // What a chart and its tempo may ask for. Past these the road would be absurdly long, the pieces on
    // one spot would touch each other by the million, or sums of chart values would overflow; such a
    // chart is unusable.
    static constexpr int32_t MaxTimeMs = 2 * 60 * 60 * 1000;
    static constexpr float MinBpm = 20.f;
    static constexpr float MaxBpm = 1000.f;
    static constexpr int MaxItems = 64;
    // A whole chart: far above any real song's (a ten-minute song at quarter beats has a few thousand
    // notes). Past them the road alone takes gigabytes, and one song pays millions of coins.
    static constexpr int MaxNotes = 20000;
    static constexpr int MaxChartItems = 5000;
    // Notes closer than one physics step (0.02 s) land in the same step: the runner cannot come down on
    // each of them.
    static constexpr int32_t MinNoteGapMs = 20;

    // Boxes and flags that stand on the note.
    int ItemCount() const;
    // Why an effective tempo (beats per minute) cannot be played, or nothing.
    static std::optional<std::string> CheckTempo(float bpm);

    ::ExtendType ExtendType() const { return static_cast<::ExtendType>(Extend); }
    // A held note: its tile reaches to EndTime and the jump leaves there. The one rule for the road,
    // the runner and the simulator's report (a parsed chart has no negative EndTime).
    bool IsHeld() const { return EndTime != 0; }

    // Sideways and height offsets of the record's tile from the road's origin.
    float OffsetX(float offsetXRatio) const { return offsetXRatio * static_cast<float>(Line - CenterLine); }
    float OffsetY(float minVerticalDis) const {
        return minVerticalDis * static_cast<float>(Height - BaseHeight);
    }

    // A centre tile reaching from one second before the song up to the first note.
    static std::shared_ptr<RingData> MakeStartRecord();

    // Road position of a chart time: eight world units per beat, truncated toward zero. currentBpm is the
    // effective tempo in beats per millisecond.
    static int32_t RoadPosition(float currentBpm, int32_t timeMs);

    // The chart text as the level's timeline: the start record followed by one record per note line.
    // Missing for an empty chart or one with fewer than three lines; Failed when a cell does not convert or
    // lies outside its column's bounds, when the names row names no chart column or lacks StartTime, when
    // note times do not rise or come closer than MinNoteGapMs, when an EndTime is negative, when a note
    // carries more than MaxItems items, or when the chart has more than MaxNotes notes or MaxChartItems
    // items in all.
    static TernGames::TableResult<RingDataArray> ParseChart(std::string_view chartText);

    // Numbers the records from 1 and links each to its neighbours.
    static void Link(const RingDataArray& records);

    static std::span<const TernGames::TableField<RingData>> TableFields();
};
