#include "game/level/RingData.h"

#include <cmath>
#include <limits>

#include "game/data/TableParser.h"

using TernGames::Field;
using TernGames::TableField;

namespace {

const TableField<RingData> kFields[] = {
    Field<&RingData::Line>("Line"),
    Field<&RingData::Width>("Width"),
    Field<&RingData::Height>("Height"),
    Field<&RingData::Extend>("Extend"),
    Field<&RingData::StartTime>("StartTime"),
    Field<&RingData::EndTime>("EndTime"),
    Field<&RingData::SoundEffect>("SoundEffect"),
    Field<&RingData::Volume>("Volume"),
    Field<&RingData::Item>("Item"),
    Field<&RingData::Condition>("Condition"),
    Field<&RingData::Action>("Action"),
    Field<&RingData::Color>("Color"),
};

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
    const std::shared_ptr<RingData> start[] = {MakeStartRecord()};
    return TernGames::TableParser::ParseValue<RingData>(chartText, 0, start);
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
