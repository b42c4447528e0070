/*
 * Builds the world, boot object and GameManager that the level tests share, and supplies small
 * charts to feed them. SetUp creates the world before the boot that refers to it, and TearDown
 * undoes this in reverse after detaching the host. Tests then call UseSong for a tempo and pass
 * Chart's text to RingData::ParseChart.
 */
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/boot/GameBoot.h"
#include "game/data/SongData.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GameLog.h"

// A world set up as the game sets it up (shipped assets, in-memory profile), and a song at a tempo.
class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        boot = std::make_unique<GameBoot>(
            *world, GameBoot::Options{.resourceRoots = {std::string(TT_SOURCE_DIR) + "/assets",
                                                        std::string(TT_BINARY_DIR) + "/generated",
                                                        std::string(TT_BINARY_DIR) + "/songs"}});
        TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
        gm = GameManager::Instance();
        gm->SetHost(&host);
    }
    void TearDown() override {
        // GameManager is reached through Instance and not owned here, so it must drop its pointer
        // to this fixture's host before the fixture goes.
        gm->SetHost(nullptr);
        boot.reset();
        world.reset();
    }

    std::shared_ptr<TernGames::SongData> UseSong(float bpm) {
        auto song = std::make_shared<TernGames::SongData>();
        song->SongId = 7;
        song->SortId = 1;
        song->BPM = bpm;
        gm->SetCurrentSongData(song);
        // Stored in beats per millisecond: 120 BPM becomes 0.002.
        gm->CurrentBpm = song->GetBpm() / 60000.f;
        return song;
    }

    // Counts what the level asks of its host instead of opening windows; for progress only the
    // latest value is kept.
    struct RecordingHost : LevelHost {
        int revives = 0, settlements = 0, hidePause = 0, unloads = 0;
        float lastProgress = 0;
        void OpenReviveWnd() override { ++revives; }
        void OpenSettlementWnd() override { ++settlements; }
        void HideIngamePauseButton() override { ++hidePause; }
        void UnloadActiveScene() override { ++unloads; }
        void UpdateProgress(float v, float) override { lastProgress = v; }
    } host;

    std::unique_ptr<engine::World> world;
    std::unique_ptr<GameBoot> boot;
    GameManager* gm = nullptr;
};

// Two header lines and one row per note: Line, Height, Extend, StartTime, EndTime, Action, Color (Width 1).
inline std::string Chart(const std::string& rows) {
    std::string out = "lane\theight\tstretch\tstart\tend\titems\tcolour\twidth\n"
                      "Line\tHeight\tExtend\tStartTime\tEndTime\tAction\tColor\tWidth\n";
    size_t start = 0;
    while (start < rows.size()) {
        size_t nl = rows.find('\n', start);
        std::string line = rows.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty()) out += line + "\t1\n";
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}
