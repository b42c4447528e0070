#pragma once
#include <optional>
#include <string>
#include <vector>

// The game binary's command line: a command word (or none) and --options with values.
struct CommandLine {
    std::string command; // "simulate", "events", "import", or empty for the game itself
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> files; // the audio files of "import"
    std::vector<std::string> errors;

    static CommandLine Parse(int argc, char** argv);
    bool Has(const std::string& name) const;
    std::optional<std::string> Get(const std::string& name) const;
    std::optional<float> GetFloat(const std::string& name) const;
    std::optional<int> GetInt(const std::string& name) const;
    // "A,B": two integers and a comma, nothing else.
    std::optional<std::pair<int, int>> GetIntPair(const std::string& name) const;
};

const char* UsageText();
