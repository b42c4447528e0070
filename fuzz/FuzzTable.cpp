// Table text as shipped tables hold it: every record type the game reads, and the plain text grid.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/data/ActorData.h"
#include "game/data/ChannelData.h"
#include "game/data/SongData.h"
#include "game/data/TableParser.h"
#include "game/data/UIConstData.h"

using namespace TernGames;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer's bytes carry no terminating zero, so the copy is made with an explicit size and
    // zero bytes inside the input are kept.
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)TableParser::ParseValue<SongData>(text, 1);
    (void)TableParser::ParseValue<ActorData>(text, 0);
    (void)TableParser::ParseValue<UIConstData>(text, 0);
    (void)TableParser::ParseValue<ChannelData>(text, 0);
    // The loader ignores the requested name, so the "Fuzz" table below is this same input.
    TableParser::SetResourceLoader([&text](const std::string&) -> std::optional<std::string> { return text; });
    (void)TableParser::ParseTable("Fuzz");
    // The loader refers to the local text and must not outlive this call.
    TableParser::ResetLoaders();
    return 0;
}
