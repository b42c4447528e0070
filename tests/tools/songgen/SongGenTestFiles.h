/*
 * Lets tests load a score from disk by path or by song name, turning a parse failure into an
 * exception that carries the path and the parser's message.
 */
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "tools/songgen/Score.h"

namespace songgen::testing {

inline std::string ReadText(const std::string& path) {
    // A file that cannot be opened yields empty text here.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline Score LoadScore(const std::string& path) {
    std::string error;
    auto score = Score::Parse(ReadText(path), error);
    if (!score) throw std::runtime_error(path + ": " + error);
    return *score;
}

inline std::string SongScore(const std::string& song) {
    return std::string(TT_SOURCE_DIR) + "/content/songs/" + song + ".score";
}

} // namespace songgen::testing
