#pragma once
#include <cstdio>
#include <string>

struct EventsOptions {
    std::string dataDir; // empty: the usual data folder
    std::string since;   // UTC time text; only records at or after it
    std::string name;    // only this event
    bool json = false;   // the records as stored, one JSON object a line
};

// `tempotrail events`: prints the analytics events recorded in the data folder, oldest first. Exit status
// 0 when the log was read (also with nothing matching), 1 when there is no log, 2 for a bad --since.
int RunEvents(const EventsOptions& options, std::FILE* out = stdout, std::FILE* err = stderr);
