#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Delegate.h"
#include "engine/physics/CellGrid.h"

namespace engine {

class World;
class Collider;
class Transform;

// The trigger contacts of one world. After each fixed step's FixedUpdates it looks at the volumes that
// moved, appeared or changed shape since the last step, and for every pair that starts to overlap calls
// OnTriggerEnter(other) on the live components of both objects, once per overlap start (a pair that
// separates and meets again enters again). Contacts that start in the same step are delivered in the
// creation order of their volumes, the older volume's object first. Delivery stops for a pair as soon
// as either volume is switched off, deactivated or its object destroyed.
//
// Broadphase: a hash grid over X and Z, kept up to date incrementally. Volumes that do not move cost
// nothing per step: transforms report when their pose goes stale (Transform::Watcher), so a step only
// touches the volumes that moved and their neighbours.
class PhysicsWorld {
public:
    // The world's contact system (a world service), made on first use; it goes with the world.
    static PhysicsWorld& Of(World& world);
    // The world's contact system if it has one.
    static PhysicsWorld* Find(const World& world);

    // Runs after each of the world's fixed steps for as long as it lives.
    explicit PhysicsWorld(World& world);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    // One contact pass; the world runs it after each fixed step. Ignored when called from a contact.
    void Step();

    // Edge of a broadphase cell in world units (default 4); a volume spanning very many cells is kept in
    // a list that every query looks at.
    void SetCellSize(float size);
    float CellSize() const { return m_cellSize; }

    size_t ColliderCount() const { return m_live; }
    // Pairs overlapping as of the last step.
    size_t ContactCount() const { return m_pairSlots.size(); }
    bool IsTouching(const Collider& a, const Collider& b) const;

private:
    friend class Collider;
    struct Body;
    struct Proxy {
        Collider* collider = nullptr; // null: a free slot
        Body* body = nullptr;
        Bounds box;
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1; // cells covered while in the grid
        uint32_t generation = 0;
        uint32_t mark = 0;
        uint64_t serial = 0;
        bool inGrid = false;
        bool oversized = false;
        bool queued = false;
        std::vector<uint32_t> partners; // proxies overlapping this one
    };
    // Where each side of a pair sits in the other's partner list, so a pair is found and dropped in
    // constant time however many volumes overlap one spot.
    struct PairSlots {
        uint32_t inLow = 0;  // index of the higher proxy in the lower one's partners
        uint32_t inHigh = 0; // index of the lower proxy in the higher one's partners
    };
    struct Entered {
        uint64_t first, second; // serials, older first
        uint32_t a, b;          // proxies, a the older
        uint32_t genA, genB;
    };

    void Add(Collider* c);
    void Remove(Collider* c);
    void MarkMoved(Collider* c);
    void Queue(uint32_t id);

    void Insert(uint32_t id);
    void Erase(uint32_t id);
    void CellRange(const Bounds& b, Proxy& p) const;
    // Calls f once for every proxy in the grid whose box overlaps the given one.
    template <class F> void Visit(const Proxy& probe, F&& f);

    static uint64_t PairKey(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
    }
    bool HasPair(uint32_t a, uint32_t b) const;
    void AddPair(uint32_t a, uint32_t b);
    void RemovePair(uint32_t a, uint32_t b);
    // Takes the partner at index i out of proxy id's list, keeping the moved entry's slot right.
    void DropPartner(uint32_t id, uint32_t i);

    bool Usable(uint32_t id, uint32_t gen) const;
    void Deliver(uint32_t self, uint32_t selfGen, uint32_t other, uint32_t otherGen);

    World& m_world;
    Action m_step;
    float m_cellSize = 4.f;
    std::vector<Proxy> m_proxies;
    std::vector<uint32_t> m_free;
    // Bodies are found through their transform's watcher, not a map. They are made in blocks and freed
    // ones are used again.
    Body* NewBody();
    std::vector<std::unique_ptr<Body[]>> m_bodyBlocks;
    size_t m_bodiesInLastBlock = 0;
    std::vector<Body*> m_freeBodies;
    CellGrid m_cells;
    std::vector<uint32_t> m_oversized;
    std::vector<std::pair<uint32_t, uint32_t>> m_moved, m_movedScratch; // (proxy, generation)
    std::vector<uint32_t> m_queries;
    std::vector<uint32_t> m_candidates;
    std::vector<Entered> m_entered;
    uint32_t m_mark = 0;
    size_t m_live = 0;
    std::unordered_map<uint64_t, PairSlots> m_pairSlots;
    bool m_stepping = false;
};

} // namespace engine
