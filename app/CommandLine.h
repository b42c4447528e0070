#pragma once
#include <optional>
#include <string>
#include <vector>

// The game binary's command line: a command word (or none) and --options with values.
struct CommandLine {
    std::string command; // "simulate", "events", "import", or empty for the game itself
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> files; // the audio files of "import"
    std::vector<std::string> errors;    // the command line itself is wrong: shown with the usage
    std::vector<std::string> badValues; // a number out of its range: one line each, naming the range

    static CommandLine Parse(int argc, char** argv);
    bool Has(const std::string& name) const;
    std::optional<std::string> Get(const std::string& name) const;
    std::optional<float> GetFloat(const std::string& name) const;
    std::optional<int> GetInt(const std::string& name) const;
    // "A,B": two integers and a comma, nothing else.
    std::optional<std::pair<int, int>> GetIntPair(const std::string& name) const;

private:
    void CheckNumbers();
};

const char* UsageText();
