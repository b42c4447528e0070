#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/Crypto.h"
#include "engine/files/Files.h"

namespace tt::test {

// Writes a fixture file as given, making its folders.
inline void Put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}
// The whole file, or "" when it cannot be read.
inline std::string Slurp(const std::filesystem::path& p) { return engine::ReadFile(p).value_or(""); }
// The manifests' form of a file's hash.
inline std::string Hash(const std::string& bytes) { return engine::Base64Encode(engine::Sha1Bytes(bytes)); }

} // namespace tt::test
