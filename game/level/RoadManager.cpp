/*
 * Turns the song's chart text into the level's road objects. GeneratorByNote parses and checks the
 * chart, hands the timeline to the game manager, then walks the records in play order, building
 * each one's tile, side strips, decoration rows and items. Tiles and strips are tied to their
 * record in both directions, so either can be reached from the other. The tempo and spacing
 * settings of the game manager must be in place beforehand, because positions are computed from
 * them once, during this walk.
 */
#include "game/level/RoadManager.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/World.h"
#include "game/level/GameManager.h"
#include "game/level/MergeUtils.h"
#include "game/level/ModifyColorManager.h"
#include "game/level/NormalRoad.h"
#include "game/level/ObstacleRoad.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GameLog.h"

using TernGameLibs::GameLog;

namespace {
// "road_" followed by n, built in one go: three of these are made for every record.
std::string NumberedName(std::string_view prefix, int32_t n) {
    // Twelve characters hold the longest int32_t, "-2147483648" with 11, so to_chars cannot run
    // out of room. It writes no terminator; the returned end pointer marks where the digits stop.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    std::string name;
    name.reserve(prefix.size() + static_cast<size_t>(end - digits));
    name.append(prefix).append(digits, end);
    return name;
}
} // namespace

void RoadManager::GeneratorByNote() {
    GameManager* gm = GameManager::Instance();
    engine::World& world = GetWorld();
    m_musicNoteGen = std::make_unique<MusicNoteGen>();
    // Stays false on each early return below, where an unusable chart, tempo or template leaves
    // the parent objects in place but no road.
    m_generateComplete = false;

    engine::GameObject* mapParent = world.CreateObject("MapParent");
    mapParent->GetTransform().SetPosition(PlayerMgr::Instance().CurrentPositionInUIWnd +
                                          glm::vec3(0.f, -0.14f, 1.5f));
    m_mapParent.Reset(mapParent);
    // Sent once m_mapParent is set but before the chart is read, so listeners hear it even when no
    // road follows.
    world.Bus().Send("MapParentCreated");
    engine::GameObject* routeParent = world.CreateObject("RouteParent", &mapParent->GetTransform());
    m_routeParent.Reset(routeParent);

    auto parsed = gm->SongNoteAsset ? RingData::ParseChart(*gm->SongNoteAsset)
                                    : TernGames::TableResult<RingDataArray>::Missing();
    if (!parsed || parsed.Value().empty()) {
        GameLog::Error("点文件长度为0");
        return;
    }
    // Unusable as other bad charts are: a road this long or this short could not be played.
    if (auto why = RingData::CheckTempo(gm->CurrentBpm * 60000.f)) {
        GameLog::Error("road: " + *why);
        return;
    }
    // Without tiles there is no road to run on.
    if (!GetObstacleGen<SoundRoadGen>(glm::vec3(0.f))->LoadTemplate()) {
        GameLog::Error("road: the tile template " + GetObstacleGen<SoundRoadGen>(glm::vec3(0.f))->TemplatePath() +
                       " is missing");
        return;
    }
    gm->RingDataArray = std::move(parsed).Value();
    RingDataArray& records = gm->RingDataArray;
    // The start of the last note in seconds: 90000 ms gives 90, and the tail of a held last note
    // is not counted. It must be set before the loop, since flags divide by it.
    gm->EndNoteTime = static_cast<float>(records.back()->StartTime) * 0.001f;

    const float offsetXRatio = gm->OffsetXRatio;
    const float minVerticalDis = gm->MinVerticalDis;
    const int32_t musicNoteSpace = gm->MusicNoteSpace;
    // Beats per millisecond: at 0.002, which is 120 beats a minute, a note at 500 ms is one beat
    // in and lies at road position 8.
    const float currentBpm = gm->CurrentBpm;

    engine::GameObject* noteLeft = world.CreateObject("MusicNoteLeft", &mapParent->GetTransform());
    engine::GameObject* noteRight = world.CreateObject("MusicNoteRight", &mapParent->GetTransform());

    // Must come before the loop, where hasNext and the length of an extended tile are read from
    // the neighbour links.
    RingData::Link(records);
    // Upward speed at takeoff, from the forward speed and the jump angle: 10 forward at 45 degrees
    // gives 10 upward.
    const float flySpeed = gm->ForwardSpeed() * std::tan(gm->JumpUpAngle * GameManager::Deg2Rad);
    // Road position of the next decoration row. It carries over from record to record, so rows
    // keep one spacing along the whole road and none is placed twice; musicNoteSpace must be above
    // zero for the loops to end.
    int32_t s = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::shared_ptr<RingData>& r = records[i];
        const int32_t n = static_cast<int32_t>(i + 1);
        r->Num = n;
        engine::Transform& route = routeParent->GetTransform();
        engine::GameObject* roadHolder = world.CreateObject(NumberedName("road_", n), &route);
        engine::GameObject* leftHolder = world.CreateObject(NumberedName("obsroad_left_", n), &route);
        engine::GameObject* rightHolder = world.CreateObject(NumberedName("obsroad_right_", n), &route);
        const bool hasNext = static_cast<bool>(r->NextRingData.lock());

        const float x = r->OffsetX(offsetXRatio);
        const float y = r->OffsetY(minVerticalDis);
        glm::vec3 pos(x, y, 0.f);
        const int32_t startCount = RingData::RoadPosition(currentBpm, r->StartTime);
        int32_t endCount = startCount + 1;

        // EndTime is tested first, so a held note ends there whatever its Extend says. An Extend
        // of 1 without EndTime runs up to the next note and computes no jump height; other nonzero
        // values get no tile, though decorations and items still follow.
        if (r->IsHeld()) {
            endCount = RingData::RoadPosition(currentBpm, r->EndTime);
            GenExtendRoad(endCount, currentBpm, GameManager::MinLength, startCount, pos,
                          &roadHolder->GetTransform(), r, leftHolder, rightHolder, n);
            if (hasNext) gm->ComputeAfterNonExtendHeight(flySpeed, 0.f, r);
        } else if (r->Extend == 1) {
            // The last record has no next note and keeps the default end, one unit past its start.
            if (auto next = r->NextRingData.lock())
                endCount = RingData::RoadPosition(currentBpm, next->StartTime);
            GenExtendRoad(endCount, currentBpm, GameManager::MinLength, startCount, pos,
                          &roadHolder->GetTransform(), r, leftHolder, rightHolder, n);
        } else if (r->Extend == 0) {
            // Here pos carries the distance along the road, so the strips get an extra offset of
            // 0. For long tiles pos.z stays 0 and startCount is passed separately; filling in both
            // would count the distance twice.
            pos.z = static_cast<float>(startCount);
            engine::GameObject* tile =
                GetObstacleGen<SoundRoadGen>(pos)->Generate(&roadHolder->GetTransform(), nullptr);
            if (tile) {
                glm::vec3 scale = tile->GetTransform().GetLocalScale();
                // Width has to be applied before GenerateObstacleRoad, which reads the tile's x
                // scale to find its edges.
                tile->GetTransform().SetLocalScale({scale.x * r->Width, scale.y, scale.z});
                GenerateObstacleRoad(r, pos, 0, tile, leftHolder, rightHolder, 1.f);
                LinkTile(tile, r, n);
            }
            if (hasNext) gm->ComputeAfterNonExtendHeight(flySpeed, 0.f, r);
        }

        // Decoration rows before the record's tile lean toward its lane; rows along it sit at its lane.
        while (s <= startCount) {
            // The share is measured from the road's origin, not from the previous record: with x 2
            // and startCount 40, the row at 20 is shifted by 1.
            float offset = x * (static_cast<float>(s) / static_cast<float>(startCount));
            if (!std::isfinite(offset)) offset = 0.f; // a note at road position 0
            m_musicNoteGen->Generate(noteLeft, noteRight, offset);
            s += musicNoteSpace;
        }
        while (s <= endCount) {
            m_musicNoteGen->Generate(noteLeft, noteRight, x);
            s += musicNoteSpace;
        }
        AnalysisAction(r, pos, startCount, endCount, &route);
    }
    m_generateComplete = true;
}

// Ties tile and record together: the tile shares ownership of the record, and the record gets a
// reference back. InitColor comes last, when the record and number are already in place.
void RoadManager::LinkTile(engine::GameObject* tile, const std::shared_ptr<RingData>& r, int32_t roadNum) {
    NormalRoad* road = tile->GetComponent<NormalRoad>();
    if (!road) {
        GameLog::Error("SoundRoad template has no tile component");
        return;
    }
    road->RingData = r;
    r->NormalRoad.Reset(road);
    road->RoadNumber = roadNum;
    road->InitColor();
}

void RoadManager::GenExtendRoad(int32_t endCount, float, float, int32_t startCount, glm::vec3 pos,
                                engine::Transform* soundRoadGoParent,
                                const std::shared_ptr<RingData>& currentRingData,
                                engine::GameObject* obsRoadGoParentLeft,
                                engine::GameObject* obsRoadGoParentRight, int32_t roadNum) {
    GameManager* gm = GameManager::Instance();
    float lengthZ = static_cast<float>(endCount - startCount) - gm->MinSpace;
    // MinSpace leaves a gap before whatever follows: a span of 40 with a gap of 0.5 gives 39.5. A
    // span shorter than the gap would give a negative scale, so it becomes one unit.
    if (lengthZ < 0) lengthZ = 1.f;
    engine::GameObject* tile = GetObstacleGen<SoundRoadGen>(pos)->Generate(soundRoadGoParent, nullptr);
    if (!tile) return;
    engine::Transform& t = tile->GetTransform();
    t.Translate({0.f, 0.f, static_cast<float>(startCount)});
    glm::vec3 scale = t.GetLocalScale();
    t.SetLocalScale({scale.x * currentRingData->Width, scale.y, scale.z * lengthZ});
    GenerateObstacleRoad(currentRingData, pos, startCount, tile, obsRoadGoParentLeft, obsRoadGoParentRight,
                         lengthZ);
    LinkTile(tile, currentRingData, roadNum);
}

// Puts an inner strip and an outer piece on each side of the tile and stretches both to the tile's
// length. Returns the inner strips, left then right, with null where a side has none.
std::array<engine::GameObject*, 2>
RoadManager::GenerateObstacleRoad(const std::shared_ptr<RingData>& currRingData, glm::vec3 pos, int32_t j,
                                  engine::GameObject* soundRoadGo, engine::GameObject* leftRdParent,
                                  engine::GameObject* rightRdParent, float lengthZ) {
    GameManager* gm = GameManager::Instance();
    std::array<engine::GameObject*, 2> result{nullptr, nullptr};
    const float w = soundRoadGo ? soundRoadGo->GetTransform().GetLocalScale().x : 1.f;
    struct Side {
        engine::GameObject* holder;
        int index;
        glm::vec3 dir;
    };
    const Side sides[2] = {{leftRdParent, 0, {-1, 0, 0}}, {rightRdParent, 2, {1, 0, 0}}};
    for (int k = 0; k < 2; ++k) {
        const Side& side = sides[k];
        if (!side.holder) continue;
        engine::Transform* holder = &side.holder->GetTransform();
        engine::GameObject* strip = GetObstacleGen<ObstacleRoadGen>(pos)->Generate(holder, nullptr);
        float o = 0.f;
        if (strip) {
            o = strip->GetTransform().GetLocalScale().x;
            // Scales count as widths, and centres are placed half a width past each edge. With a
            // tile of 2, a space of 0.1, a strip of 0.4 and an outer piece of 1, the strip sits at
            // 1.3 and the outer piece at 2.0. Without a strip, o stays 0 and the outer piece moves
            // in to the gap.
            strip->GetTransform().Translate(glm::vec3(0, 0, static_cast<float>(j)) +
                                            side.dir * (w * 0.5f + gm->horizontalSpace + o * 0.5f));
        }
        engine::GameObject* outer = GetObstacleGen<ObstacleOverSideGen>(pos)->Generate(holder, nullptr);
        if (outer) {
            float u = outer->GetTransform().GetLocalScale().x;
            outer->GetTransform().Translate(glm::vec3(0, 0, static_cast<float>(j)) +
                                            side.dir * (w * 0.5f + gm->horizontalSpace + o + u * 0.5f));
        }
        for (engine::GameObject* piece : {strip, outer}) {
            if (!piece) continue;
            glm::vec3 sc = piece->GetTransform().GetLocalScale();
            piece->GetTransform().SetLocalScale({sc.x, sc.y, sc.z * lengthZ});
        }
        if (strip) {
            if (ObstacleRoad* obs = strip->GetComponent<ObstacleRoad>()) {
                obs->RingData = currRingData;
                if (side.index == 0)
                    currRingData->ObstacleRoadLeft.Reset(obs);
                else
                    currRingData->ObstacleRoadRight.Reset(obs);
            }
        }
        result[static_cast<size_t>(k)] = strip;
    }
    return result;
}

// Places the items named in Action halfway along the record's stretch of road: a start of 80 and
// an end of 120 give 100. Items of one record share that spot.
void RoadManager::AnalysisAction(const std::shared_ptr<RingData>& ringData, glm::vec3 pos, int32_t startCount,
                                 int32_t endCount, engine::Transform* ObstacleParent) {
    if (ringData->Action.empty()) return;
    GameManager* gm = GameManager::Instance();
    glm::vec3 itemPos(pos.x, pos.y,
                      static_cast<float>(endCount - startCount) * 0.5f + static_cast<float>(startCount));
    std::string_view action = ringData->Action;
    size_t start = 0;
    // "box|flag" yields "box", then "flag" from index 4. The <= admits the empty word after a
    // trailing bar, which matches nothing, as does any unknown word; matching is exact, with no
    // trimming.
    while (start <= action.size()) {
        size_t bar = action.find('|', start);
        std::string_view word =
            action.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (word == "box") {
            GetObstacleGen<BoxGen>(itemPos)->Generate(ObstacleParent, nullptr);
        } else if (word == "flag") {
            GetObstacleGen<FlagGen>(itemPos)->Generate(ObstacleParent, nullptr);
            // The flag's place in the song as a fraction: 30000 ms with the last note at 120 s
            // gives 0.25.
            gm->AddStarValue(static_cast<float>(ringData->StartTime) / (gm->EndNoteTime * 1000.f));
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
}

// Without a record the renderer gets the material of colour 0.
void RoadManager::ChangeColor(const std::shared_ptr<RingData>& ringData, engine::MeshRenderer* renderer) {
    ModifyColorManager::ApplyRoadMaterial(ringData ? ringData->Color : 0, renderer);
}

engine::GameObject* RoadManager::CombineRoad(engine::GameObject* roadParent, const std::string& tag) {
    engine::GameObject* combined = TernGameLibs::MergeUtils::MergeMesh(roadParent, true, true, true);
    // A merge that yields nothing is passed on as null, so callers must check the result.
    if (combined) combined->SetTag(tag);
    return combined;
}
