#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "game/boot/GameBoot.h"

namespace {

// Every "type" of every component list in a template or scene, at any depth.
void CollectTypes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("components"); it != j.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object() && c.contains("type") && c["type"].is_string()) out.insert(c["type"].get<std::string>());
        for (const auto& [key, value] : j.items())
            CollectTypes(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j)
            CollectTypes(value, out);
    }
}

} // namespace

// A type added to a template but left out of the boot's list would make the object come up without it.
TEST(RegisterComponentsTest, EveryTypeTheShippedTemplatesAndScenesNameIsRegistered) {
    GameBoot::RegisterComponents();
    std::set<std::string> types;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TT_SOURCE_DIR) + "/assets")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << entry.path();
        CollectTypes(j, types);
    }
    EXPECT_GT(types.size(), 50u) << "the walk found the templates";
    for (const std::string& type : types) {
#ifndef TT_CHEAT_CONSOLE
        if (type.rfind("Cheat", 0) == 0) continue; // the developer console's own, built in only with it
#endif
        EXPECT_NE(engine::ComponentRegistry::Find(type), nullptr) << type;
    }
}
