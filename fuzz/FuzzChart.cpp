// A song's chart text into the level's note records, linked as the road builder links them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "game/level/RingData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = RingData::ParseChart(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed) RingData::Link(parsed.Value());
    return 0;
}
