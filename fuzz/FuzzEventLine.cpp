// A collector batch as it arrives: newline-delimited lines, each read by the line parser. What the parser
// accepts must be what the database takes: a real UTC time, UUIDs, and properties with no NUL in them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/collector/EventLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    while (pos <= body.size()) {
        std::size_t end = body.find('\n', pos);
        if (end == std::string_view::npos) end = body.size();
        // A small limit too, so the fuzzer reaches the length check.
        for (std::size_t limit : {collector::kMaxLineBytes, std::size_t{200}}) {
            auto p = collector::ParseEventLine(body.substr(pos, end - pos), limit);
            if (!p.ok) continue;
            if (!collector::IsUtcTime(p.line.time) || !collector::IsUuid(p.line.deviceId) ||
                !collector::IsUuid(p.line.session) || p.line.seq < 1 || p.seq != p.line.seq)
                std::abort();
            auto props = nlohmann::json::parse(p.line.properties, nullptr, false);
            if (!props.is_object() || p.line.properties.find("\\u0000") != std::string::npos) std::abort();
        }
        pos = end + 1;
    }
    return 0;
}
