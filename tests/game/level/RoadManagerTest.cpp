/*
 * Builds roads from small charts in a loaded play scene and checks the objects, places, lengths
 * and links that result. The fixture prepares the song and the scene; tests then pass rows to
 * Build, which stores the chart on gm and runs GeneratorByNote. Results are read back from gm
 * (records, star thresholds, end time) and from the object tree under MapParent. One test dumps
 * that whole tree as text and compares it with a stored file, and another drives MusicNoteGen
 * directly. The tempo is 120 BPM unless a test sets another, so 1000 ms is 2 beats or 16 road
 * units.
 */
#include "tests/game/level/LevelFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/NormalRoad.h"
#include "game/level/ObstacleRoad.h"
#include "game/level/RoadManager.h"
#include "game/level/SceneManager.h"

namespace {

class RoadManagerTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        UseSong(120.f);
        gm->InitData();
        // The load is asynchronous, so a frame is run to let it finish before the scene is fetched
        // by name. If the ASSERT fails it returns from SetUp, and GoogleTest then skips the test
        // body.
        auto op = world->LoadSceneAsync("PlayScene_1");
        world->RunFrames(1);
        ASSERT_TRUE(op->IsDone());
        world->SetActiveScene(world->GetScene("PlayScene_1"));
    }
    // Rows have seven cells: Line, Height, Extend, StartTime, EndTime, Action, Color. Nothing is
    // asserted here, so after a refused chart or tempo the caller gets a manager whose
    // GenerateComplete() is false.
    RoadManager* Build(const std::string& rows) {
        gm->SongNoteAsset = Chart(rows);
        RoadManager* road = RoadManager::Instance();
        road->GeneratorByNote();
        return road;
    }
    // num is the record's Num, which starts at 1 with the start record, so the first chart note is
    // Tile(2).
    engine::GameObject* Tile(int num) {
        return world->Find("MapParent/RouteParent/road_" + std::to_string(num) + "/SoundRoad");
    }
    float LocalZ(engine::GameObject* go) { return go->GetTransform().GetLocalPosition().z; }
};

// Floats written so that they read back exactly: any change to a piece's place or size shows.
std::string Exact(float v) {
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, and even a long result such
    // as -1.17549435e-38 fits easily in 32 characters.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::string Exact(const glm::vec3& v) {
    return Exact(v.x) + " " + Exact(v.y) + " " + Exact(v.z);
}

std::string PathOf(const engine::GameObject* go) {
    std::string path;
    // Climbs from the object to the root and puts each name in front, so the path reads from the
    // root down. A null object skips the loop and gives "none", which lets unset links be written
    // too.
    for (const engine::Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->GetParent())
        path = "/" + t->GetGameObject()->GetName() + path;
    return path.empty() ? "none" : path;
}

// Every object under the root, depth first: name, tag, layer, active flag, local place, and each
// component's type, enabled flag and fields (and a renderer's material as drawn).
void DumpTree(const engine::GameObject& go, int depth, std::string& out) {
    const engine::Transform& t = go.GetTransform();
    const glm::quat q = t.GetLocalRotation();
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + go.GetName() + " [" + go.GetTag() + " " +
           std::to_string(go.GetLayer()) + (go.ActiveSelf() ? "" : " inactive") + "] p " +
           Exact(t.GetLocalPosition()) + " r " + Exact(q.w) + " " + Exact(q.x) + " " + Exact(q.y) + " " +
           Exact(q.z) + " s " + Exact(t.GetLocalScale()) + "\n";
    for (const auto& c : go.Components()) {
        nlohmann::json fields = nlohmann::json::object();
        // The JSON object is filled as Fields visits the component. nlohmann::json keeps its keys
        // sorted by default, so the order of the visits does not change the dumped text.
        engine::FieldVisitor writer = engine::FieldVisitor::Writer(fields);
        c->Fields(writer);
        std::string drawn;
        if (auto* r = dynamic_cast<engine::MeshRenderer*>(c.get()))
            drawn = std::string(" drawn with ") + (r->GetSharedMaterial() ? r->GetSharedMaterial()->Name() : "none");
        out += std::string(static_cast<size_t>(depth) * 2 + 2, ' ') + "+ " + c->TypeName() +
               (c->IsEnabled() ? " " : " disabled ") + fields.dump() + drawn + "\n";
    }
    // Children are written in their stored order, so a change in sibling order alters the dump
    // too.
    for (const engine::Transform* child : t.Children())
        DumpTree(*child->GetGameObject(), depth + 1, out);
}

TEST_F(RoadManagerTest, TilesLieEightUnitsPerBeatFromTheStartRecord) {
    // Both notes land on road position 16, since 1020 ms is 16.32 units before the cut. The second
    // lies one line across (257 - 256) and two height steps up (12 - 10).
    RoadManager* road = Build("256\t10\t0\t1000\t0\t\t1\n257\t12\t0\t1020\t0\t\t2\n");
    ASSERT_TRUE(road->GenerateComplete());
    ASSERT_EQ(gm->RingDataArray.size(), 3u);
    // The start record stretches from -16 toward the first note, MinSpace short of it.
    engine::GameObject* start = Tile(1);
    ASSERT_NE(start, nullptr);
    EXPECT_FLOAT_EQ(LocalZ(start), -16.f);
    EXPECT_FLOAT_EQ(start->GetTransform().GetLocalScale().z, 32.f - gm->MinSpace);
    EXPECT_FLOAT_EQ(LocalZ(Tile(2)), 16.f);
    engine::GameObject* third = Tile(3);
    EXPECT_FLOAT_EQ(LocalZ(third), 16.f) << "1020 ms truncates to the same road position";
    EXPECT_FLOAT_EQ(third->GetTransform().GetLocalPosition().x, gm->OffsetXRatio);
    EXPECT_FLOAT_EQ(third->GetTransform().GetLocalPosition().y, 2 * gm->MinVerticalDis);
    EXPECT_FLOAT_EQ(gm->EndNoteTime, 1.02f);
    // Each tile links back to its record, and its strips sit either side.
    auto& r2 = gm->RingDataArray[1];
    EXPECT_EQ(r2->NormalRoad.Get(), Tile(2)->GetComponent<NormalRoad>());
    ASSERT_TRUE(r2->ObstacleRoadLeft && r2->ObstacleRoadRight);
    // Compared in world space, because local positions can be compared only between objects under
    // the same parent.
    EXPECT_LT(r2->ObstacleRoadLeft->GetTransform().GetPosition().x, Tile(2)->GetTransform().GetPosition().x);
    EXPECT_GT(r2->ObstacleRoadRight->GetTransform().GetPosition().x, Tile(2)->GetTransform().GetPosition().x);
}

TEST_F(RoadManagerTest, HeldAndStretchedTilesAndTheirLengths) {
    // The first note is held from 16 to 32. The second has Extend 1 and stretches from 40 toward
    // the third; taking MinSpace off so short a stretch would leave a negative length, hence the
    // floor of 1.
    Build("256\t10\t0\t1000\t2000\t\t1\n256\t10\t1\t2500\t0\t\t1\n256\t10\t0\t2600\t0\t\t1\n");
    engine::GameObject* held = Tile(2);
    EXPECT_FLOAT_EQ(LocalZ(held), 16.f);
    EXPECT_FLOAT_EQ(held->GetTransform().GetLocalScale().z, 16.f - gm->MinSpace);
    // A stretch shorter than MinSpace (40 -> 41.6) gets length 1.
    EXPECT_FLOAT_EQ(Tile(3)->GetTransform().GetLocalScale().z, 1.f);
}

TEST_F(RoadManagerTest, ItemsStandMidStretchAndFlagsSetStarThresholds) {
    Build("256\t10\t0\t1000\t0\tbox|flag\t1\n256\t10\t0\t2000\t0\tflag|flag\t1\n256\t10\t0\t4000\t0\t\t1\n");
    engine::GameObject* route = world->Find("MapParent/RouteParent");
    ASSERT_NE(route, nullptr);
    engine::GameObject* box = route->FindChild("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(LocalZ(box), 16.5f);
    // A threshold is the flag note's time as a share of the last note's: 1000 / 4000 = 0.25 and
    // 2000 / 4000 = 0.5.
    EXPECT_EQ(gm->StarValues, (std::vector<float>{0.25f, 0.5f})) << "one threshold for two flags at one spot";
}

TEST_F(RoadManagerTest, DecorationRowsEveryMusicNoteSpaceUnits) {
    Build("256\t10\t0\t2500\t0\t\t1\n"); // first note at road position 40
    engine::GameObject* left = world->Find("MapParent/MusicNoteLeft");
    ASSERT_NE(left, nullptr);
    std::vector<float> zs;
    for (engine::Transform* t : left->GetTransform().Children())
        zs.push_back(t->GetLocalPosition().z);
    // ASSERT is needed because begin() + 4 below is valid only with at least four elements.
    ASSERT_GE(zs.size(), 4u);
    EXPECT_EQ(std::vector<float>(zs.begin(), zs.begin() + 4), (std::vector<float>{0, 12, 24, 36}));
}

// What the road is, pinned: every object, component and link of a fixture chart's road, stored under
// tests/fixtures/pinned. A change to how the road is built shows here first. After a change meant to alter
// the road, re-pin with
//   TT_REPIN=1 build/dev/tests/game/level/game_level_tests --gtest_filter='*RoadOfTheMixedChart*'
TEST_F(RoadManagerTest, TheRoadOfTheMixedChartIsAsPinned) {
    const auto chart = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/mixed.txt");
    ASSERT_TRUE(chart);
    gm->SongNoteAsset = *chart;
    RoadManager* road = RoadManager::Instance();
    road->GeneratorByNote();
    ASSERT_TRUE(road->GenerateComplete());
    ASSERT_NE(road->MapParent(), nullptr);

    std::string now;
    DumpTree(*road->MapParent(), 0, now);
    // The links held by the records are not part of the object tree, so they are written out
    // separately by path.
    for (const auto& r : gm->RingDataArray) {
        auto* tile = r->NormalRoad.Get();
        auto* left = r->ObstacleRoadLeft.Get();
        auto* right = r->ObstacleRoadRight.Get();
        now += "record " + std::to_string(r->Num) + " tile " + PathOf(tile ? tile->GetGameObject() : nullptr) +
               (tile ? " #" + std::to_string(tile->RoadNumber) : "") + " left " +
               PathOf(left ? left->GetGameObject() : nullptr) + " right " +
               PathOf(right ? right->GetGameObject() : nullptr) + "\n";
    }
    now += "step entries " + std::to_string(gm->FixedStepEntryCount()) + ", end " + Exact(gm->EndNoteTime) +
           ", stars";
    for (float v : gm->StarValues) {
        now += ' ';
        now += Exact(v);
    }
    now += "\n";

    const std::filesystem::path pinned = std::string(TT_FIXTURES_DIR) + "/pinned/road_mixed.txt";
    // Only the exact value 1 rewrites the stored road. The run then ends as skipped, since
    // comparing the text with a file just written from it would prove nothing.
    if (const char* repin = std::getenv("TT_REPIN"); repin && std::string(repin) == "1") {
        ASSERT_TRUE(engine::WriteFileAtomic(pinned, now));
        GTEST_SKIP() << "re-pinned " << pinned;
    }
    const auto stored = engine::ReadFile(pinned);
    ASSERT_TRUE(stored) << "no pinned road at " << pinned << " (re-pin with TT_REPIN=1)";
    EXPECT_EQ(now, *stored);
}

TEST_F(RoadManagerTest, DecorationsFollowTheScenesTemplateListAsItIsNow) {
    SceneManager* scene = SceneManager::TryInstance();
    ASSERT_NE(scene, nullptr);
    engine::GameObject* left = world->CreateObject("left");
    engine::GameObject* right = world->CreateObject("right");
    // One generator serves all four calls because it carries the template cycle and the row count
    // from one call to the next.
    MusicNoteGen gen;
    scene->MusicNoteGoArray = {"InMap/MusicNote_1", "InMap/MusicNote_2"};
    gen.Generate(left, right, 0.f);
    scene->MusicNoteGoArray = {"InMap/MusicNote_3"}; // the cycle stood past the end of this shorter list
    gen.Generate(left, right, 0.f);
    gen.Generate(left, right, 0.f);
    scene->MusicNoteGoArray = {"InMap/NoSuchNote"};
    gen.Generate(left, right, 0.f);
    std::vector<std::string> names;
    for (engine::Transform* t : left->GetTransform().Children())
        names.push_back(t->GetGameObject()->GetName());
    // The first call takes entry 0 and moves the cycle on to 1. The one-entry list has no entry 1,
    // so the cycle starts again at 0 and gives MusicNote_3 twice. The last call adds no object.
    EXPECT_EQ(names, (std::vector<std::string>{"MusicNote_1", "MusicNote_3", "MusicNote_3"}));
    EXPECT_EQ(right->GetTransform().Children().size(), names.size());
    EXPECT_EQ(gen.m_zCnt, 4) << "a missing template still counts its row";
}

TEST_F(RoadManagerTest, ColourOutsideTheMaterialListKeepsTheTemplatesMaterial) {
    engine::LogCapture logs;
    TernGameLibs::GameLog::DebugLevel = 0;
    // The note after the bad colour must still get its own material, so one unknown colour does
    // not upset the rest of the road.
    Build("256\t10\t0\t1000\t0\t\t99\n256\t10\t0\t2000\t0\t\t2\n");
    EXPECT_TRUE(logs.Contains("road colour 99 is outside"));
    auto* bad = Tile(2)->GetComponent<NormalRoad>()->Renderer();
    auto* good = Tile(3)->GetComponent<NormalRoad>()->Renderer();
    ASSERT_TRUE(bad && good);
    EXPECT_EQ(bad->GetSharedMaterial()->Name(), "Road_1") << "the template's own material";
    EXPECT_EQ(good->GetSharedMaterial()->Name(), "Road_2");
}

TEST_F(RoadManagerTest, AnEmptyChartBuildsNothing) {
    engine::LogCapture logs;
    TernGameLibs::GameLog::DebugLevel = 0;
    RoadManager* road = Build("");
    EXPECT_FALSE(road->GenerateComplete());
    EXPECT_TRUE(logs.Contains("点文件长度为0"));
}

TEST_F(RoadManagerTest, ATempoOutsideTwentyToAThousandBuildsNoRoad) {
    engine::LogCapture logs;
    TernGameLibs::GameLog::DebugLevel = 0;
    for (float bpm : {1e6f, 1e30f, 0.f, -90.f}) {
        UseSong(bpm);
        RoadManager* road = Build("256\t10\t0\t1000\t0\t\t1\n");
        EXPECT_FALSE(road->GenerateComplete()) << bpm;
        EXPECT_TRUE(gm->RingDataArray.empty());
    }
    EXPECT_TRUE(logs.Contains("road: the tempo 1e+06 BPM is out of range (20 to 1000)"));
    // 1000 BPM is the upper bound and still allowed. Building after four refusals also shows that
    // a refusal does not block the next build.
    UseSong(1000.f);
    EXPECT_TRUE(Build("256\t10\t0\t1000\t0\t\t1\n")->GenerateComplete());
}

} // namespace
