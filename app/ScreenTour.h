#pragma once
#include <string>

// A look check of the whole game: plays through the real flow offscreen at the given size and writes
// one PNG per screen into a folder (prepare, mid-run with stars lit, a short run of mid-run frames,
// pause, revive, settlement, loading, song list).
// With a data folder the profile, log and events are kept there, and with a content server as well
// ("{0}" where the path goes) the served songs are downloaded: the next song after the first, and a
// card's download ring mid-download (songlist_download).
int RunScreenTour(const std::string& folder, int width, int height, const std::string& dataDir = "",
                  const std::string& contentUrl = "");
