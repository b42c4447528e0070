/*
 * Finds which trigger volumes start or stop overlapping and tells their objects about the starts.
 * Transform watchers and shape changes just queue a volume's slot; Step then recomputes the queued
 * boxes, moves them in the cell grid, drops the pairs that came apart, collects new pairs and
 * finally delivers them in serial order. Slots in m_proxies are reused, so whatever outlives a
 * call that may remove volumes carries a generation next to the slot number. A pair is stored in
 * both partner lists and in m_pairSlots, and the three must change together.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {
// A volume spanning more cells than this is tested against every query instead.
constexpr int64_t kMaxCells = 64;
constexpr float kMaxCoordinate = 1e9f;
constexpr float kMinCellSize = 1e-2f;
constexpr size_t kBodyBlock = 256;
} // namespace

// The volumes on one transform; the transform tells it when its pose goes stale. Nearly every body has
// one volume: that one is kept inline, any more in a list.
struct PhysicsWorld::Body final : Transform::Watcher {
    static constexpr uint32_t kNone = 0xffffffffu;
    PhysicsWorld* physics = nullptr;
    Transform* transform = nullptr; // null: a free body
    uint32_t first = kNone;
    std::vector<uint32_t> more;
    const void* Owner() const override { return physics; }
    void OnTransformChanged(Transform&) override {
        // Queues without reading the pose, so many moves between two steps cost one bounds
        // computation.
        if (first != kNone) physics->Queue(first);
        for (uint32_t id : more)
            physics->Queue(id);
    }
    void AddProxy(uint32_t id) {
        if (first == kNone)
            first = id;
        else
            more.push_back(id);
    }
    void RemoveProxy(uint32_t id) {
        // Refills first from the list, because Empty looks at first alone.
        if (first == id) {
            if (more.empty()) {
                first = kNone;
            } else {
                first = more.front();
                more.erase(more.begin());
            }
        } else {
            std::erase(more, id);
        }
    }
    bool Empty() const { return first == kNone; }
};

PhysicsWorld& PhysicsWorld::Of(World& world) {
    return world.Service<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
    return world.FindService<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld(World& world) : m_world(world), m_step(Action::Bind(this, &PhysicsWorld::Step)) {
    world.onFixedStep.Add(m_step);
}

PhysicsWorld::~PhysicsWorld() {
    m_world.onFixedStep.Remove(m_step);
    // Colliders may outlive the world's service; with m_physics null their later OnDisable and
    // destructor do not call back into it.
    for (auto& p : m_proxies)
        if (p.collider) p.collider->m_physics = nullptr;
    for (size_t b = 0; b < m_bodyBlocks.size(); ++b) {
        // The last block is filled from the front, so just its first m_bodiesInLastBlock entries
        // were ever handed out.
        const size_t n = b + 1 == m_bodyBlocks.size() ? m_bodiesInLastBlock : kBodyBlock;
        for (size_t i = 0; i < n; ++i) {
            Body& body = m_bodyBlocks[b][i];
            if (body.transform && body.transform->GetWatcher() == &body) body.transform->SetWatcher(nullptr);
        }
    }
}

PhysicsWorld::Body* PhysicsWorld::NewBody() {
    // A recycled body comes back from Remove with no volumes and a null transform. Blocks are not
    // reallocated, so the address a transform holds as its watcher stays good.
    if (!m_freeBodies.empty()) {
        Body* body = m_freeBodies.back();
        m_freeBodies.pop_back();
        return body;
    }
    if (m_bodyBlocks.empty() || m_bodiesInLastBlock == kBodyBlock) {
        m_bodyBlocks.push_back(std::make_unique<Body[]>(kBodyBlock));
        m_bodiesInLastBlock = 0;
    }
    return &m_bodyBlocks.back()[m_bodiesInLastBlock++];
}

// ---- registration ----

void PhysicsWorld::Add(Collider* c) {
    if (c->m_physics) return;
    uint32_t id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
    } else {
        id = static_cast<uint32_t>(m_proxies.size());
        m_proxies.emplace_back();
    }
    Proxy& p = m_proxies[id];
    p.collider = c;
    p.serial = c->Serial();
    p.inGrid = false;
    p.queued = false;
    c->m_physics = this;
    c->m_proxy = id;

    Transform* t = &c->GetTransform();
    Transform::Watcher* watcher = t->GetWatcher();
    // The owner is compared before the cast, since the transform may carry a watcher that is no
    // Body or belongs to another world.
    Body* body = watcher && watcher->Owner() == this ? static_cast<Body*>(watcher) : nullptr;
    if (!body || body->transform != t) {
        if (t->GetWatcher())
            Log::Warn("trigger volume on " + c->GetGameObject()->GetName() + " replaces a transform watcher");
        body = NewBody();
        body->physics = this;
        body->transform = t;
        t->SetWatcher(body);
    }
    body->AddProxy(id);
    p.body = body;
    ++m_live;
    // Being queued is what gets a new volume into the grid: its box is not computed until the next
    // step.
    Queue(id);
}

void PhysicsWorld::Remove(Collider* c) {
    if (c->m_physics != this) return;
    uint32_t id = c->m_proxy;
    c->m_physics = nullptr;
    // The slot must still name this collider, or the cleanup below would tear down another
    // volume's entry.
    if (id >= m_proxies.size() || m_proxies[id].collider != c) return;
    // RemovePair shortens this list on each turn, and taking the back entry means nothing has to
    // be moved within it.
    while (!m_proxies[id].partners.empty())
        RemovePair(id, m_proxies[id].partners.back());
    if (m_proxies[id].inGrid) Erase(id);
    Proxy& p = m_proxies[id];
    if (Body* body = p.body) {
        body->RemoveProxy(id);
        if (body->Empty()) {
            // Another watcher may have taken this body's place on the transform, and that one must
            // stay.
            if (body->transform->GetWatcher() == body) body->transform->SetWatcher(nullptr);
            body->transform = nullptr;
            body->more.clear();
            // Room for every body at the first growth: a level going away frees thousands in a row, and
            // doubling through them asks the heap for ever larger blocks (each costly after many frees).
            if (m_freeBodies.size() == m_freeBodies.capacity())
                m_freeBodies.reserve(m_bodyBlocks.size() * kBodyBlock);
            m_freeBodies.push_back(body);
        }
    }
    p.collider = nullptr;
    p.body = nullptr;
    p.queued = false;
    ++p.generation; // stale queue entries and pending deliveries see the slot changed hands
    if (m_free.size() == m_free.capacity()) m_free.reserve(m_proxies.size());
    m_free.push_back(id);
    --m_live;
}

void PhysicsWorld::MarkMoved(Collider* c) {
    if (c->m_physics == this) Queue(c->m_proxy);
}

void PhysicsWorld::Queue(uint32_t id) {
    Proxy& p = m_proxies[id];
    // The flag keeps a slot from being listed twice while it waits for a step.
    if (p.queued || !p.collider) return;
    p.queued = true;
    m_moved.emplace_back(id, p.generation);
}

// ---- grid ----

void PhysicsWorld::SetCellSize(float size) {
    size = std::max(size, kMinCellSize);
    // The negated comparison also turns away NaN, which std::max passes through when it is the
    // first argument.
    if (!(size < kMaxCoordinate) || size == m_cellSize) return;
    std::vector<uint32_t> placed;
    for (uint32_t id = 0; id < m_proxies.size(); ++id)
        if (m_proxies[id].collider && m_proxies[id].inGrid) placed.push_back(id);
    // All volumes come out before any goes back in, because Erase relies on the stored cell range
    // and Insert overwrites it.
    for (uint32_t id : placed)
        Erase(id);
    m_cellSize = size;
    for (uint32_t id : placed)
        Insert(id);
}

void PhysicsWorld::CellRange(const Bounds& b, Proxy& p) const {
    auto finite = [](const glm::vec3& v) {
        return std::abs(v.x) < kMaxCoordinate && std::abs(v.z) < kMaxCoordinate;
    };
    // Oversized is the answer unless the range passes each test below, so infinite, NaN and huge
    // bounds end there too.
    p.oversized = true;
    if (!finite(b.min) || !finite(b.max)) return;
    // Floor rather than truncation keeps negative cells apart: with a cell size of 10, x from -3
    // to 12 covers cells -1 to 1.
    auto cell = [this](float v) { return static_cast<int64_t>(std::floor(v / m_cellSize)); };
    int64_t x0 = cell(b.min.x), x1 = cell(b.max.x), z0 = cell(b.min.z), z1 = cell(b.max.z);
    // The single spans are tested first so the product cannot overflow. A range of 8 by 8 cells is
    // 64 and fits; 9 by 8 is 72 and does not.
    if (x1 - x0 >= kMaxCells || z1 - z0 >= kMaxCells || (x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCells) return;
    if (x0 < INT32_MIN || x1 > INT32_MAX || z0 < INT32_MIN || z1 > INT32_MAX) return;
    p.oversized = false;
    p.x0 = static_cast<int32_t>(x0);
    p.x1 = static_cast<int32_t>(x1);
    p.z0 = static_cast<int32_t>(z0);
    p.z1 = static_cast<int32_t>(z1);
}

void PhysicsWorld::Insert(uint32_t id) {
    // The box must be set before this call, as the cell range is worked out from it here.
    Proxy& p = m_proxies[id];
    CellRange(p.box, p);
    p.inGrid = true;
    if (p.oversized) {
        m_oversized.push_back(id);
        return;
    }
    for (int32_t x = p.x0; x <= p.x1; ++x)
        for (int32_t z = p.z0; z <= p.z1; ++z)
            m_cells.Add(x, z, id);
}

void PhysicsWorld::Erase(uint32_t id) {
    Proxy& p = m_proxies[id];
    p.inGrid = false;
    if (p.oversized) {
        auto it = std::find(m_oversized.begin(), m_oversized.end(), id);
        // Order in this list does not matter, so the last entry fills the gap.
        if (it != m_oversized.end()) {
            *it = m_oversized.back();
            m_oversized.pop_back();
        }
        return;
    }
    for (int32_t x = p.x0; x <= p.x1; ++x)
        for (int32_t z = p.z0; z <= p.z1; ++z)
            m_cells.Remove(x, z, id);
}

template <class F> void PhysicsWorld::Visit(const Proxy& probe, F&& f) {
    // A fresh mark for each visit makes a volume that shares several cells with the probe count
    // once. When the counter wraps to 0 the old marks are cleared, or a stale one could match and
    // hide a volume.
    if (++m_mark == 0) {
        for (auto& p : m_proxies)
            p.mark = 0;
        m_mark = 1;
    }
    auto look = [&](uint32_t id) {
        Proxy& q = m_proxies[id];
        if (q.mark == m_mark) return;
        q.mark = m_mark;
        if (&q != &probe && q.box.Overlaps(probe.box)) f(id);
    };
    if (probe.oversized) {
        // An oversized probe has no usable cell range, so it is tested against all the volumes in
        // the grid.
        for (uint32_t id = 0; id < m_proxies.size(); ++id)
            if (m_proxies[id].collider && m_proxies[id].inGrid) look(id);
        return;
    }
    for (int32_t x = probe.x0; x <= probe.x1; ++x)
        for (int32_t z = probe.z0; z <= probe.z1; ++z)
            m_cells.ForEach(x, z, look);
    for (uint32_t id : m_oversized)
        look(id);
}

// ---- pairs ----

bool PhysicsWorld::HasPair(uint32_t a, uint32_t b) const {
    return m_pairSlots.count(PairKey(a, b)) > 0;
}

void PhysicsWorld::AddPair(uint32_t a, uint32_t b) {
    auto& pa = m_proxies[a].partners;
    auto& pb = m_proxies[b].partners;
    // The positions the two ids are about to take are remembered, the lower id's first, so the
    // pair can later be removed without searching. For a = 7 with 2 partners and b = 3 with none,
    // the entry is {0, 2}.
    const uint32_t inA = static_cast<uint32_t>(pa.size());
    const uint32_t inB = static_cast<uint32_t>(pb.size());
    if (!m_pairSlots.try_emplace(PairKey(a, b), a < b ? PairSlots{inA, inB} : PairSlots{inB, inA}).second)
        return;
    pa.push_back(b);
    pb.push_back(a);
}

void PhysicsWorld::DropPartner(uint32_t id, uint32_t i) {
    auto& partners = m_proxies[id].partners;
    const uint32_t last = static_cast<uint32_t>(partners.size() - 1);
    // The last partner fills the gap and its pair must learn the new position. If slot 5 has
    // partners [2, 9, 4] and drops index 0, the list becomes [4, 9] and pair (4, 5) gets inHigh =
    // 0, as 5 is its higher id.
    if (i != last) {
        const uint32_t moved = partners[last];
        partners[i] = moved;
        PairSlots& slots = m_pairSlots.at(PairKey(id, moved));
        (id < moved ? slots.inLow : slots.inHigh) = i;
    }
    partners.pop_back();
}

void PhysicsWorld::RemovePair(uint32_t a, uint32_t b) {
    auto it = m_pairSlots.find(PairKey(a, b));
    if (it == m_pairSlots.end()) return;
    // Copied, because erasing the entry ends the iterator while both positions are still needed.
    const PairSlots slots = it->second;
    m_pairSlots.erase(it);
    const uint32_t low = std::min(a, b), high = std::max(a, b);
    DropPartner(low, slots.inLow);
    DropPartner(high, slots.inHigh);
}

bool PhysicsWorld::IsTouching(const Collider& a, const Collider& b) const {
    // Answers from the stored pairs, so a move since the last step does not show yet. A volume
    // that is not registered here touches nothing.
    if (a.m_physics != this || b.m_physics != this) return false;
    return HasPair(a.m_proxy, b.m_proxy);
}

// ---- the step ----

void PhysicsWorld::Step() {
    // A handler that sets off another step from inside a delivery gets no nested one.
    if (m_stepping) return;
    m_stepping = true;

    // New poses of the volumes that moved (or appeared); reading the pose re-arms the watcher.
    m_queries.clear();
    m_movedScratch.clear();
    // The swap leaves m_moved empty to collect what is queued from here on, which waits for the
    // next step.
    m_movedScratch.swap(m_moved);
    // A whole road appearing at once: size the grid in one go rather than doubling through it.
    if (m_movedScratch.size() > 1024) m_cells.Reserve(m_cells.CellCount() + m_movedScratch.size());
    for (auto [id, gen] : m_movedScratch) {
        Proxy& p = m_proxies[id];
        // Skips entries whose volume was removed after queueing, even when the slot has since been
        // given to another.
        if (!p.collider || p.generation != gen || !p.queued) continue;
        p.queued = false;
        Bounds box = p.collider->WorldBounds();
        // An unchanged box cannot start or end a contact, so the volume is left out of the pair
        // passes.
        if (p.inGrid && box == p.box) continue;
        if (p.inGrid) {
            int32_t x0 = p.x0, x1 = p.x1, z0 = p.z0, z1 = p.z1;
            bool oversized = p.oversized;
            Proxy probe;
            probe.box = box;
            CellRange(box, probe);
            // Small moves mostly stay within the same cells, and then replacing the box is enough
            // and the grid is not touched.
            if (probe.oversized != oversized || probe.x0 != x0 || probe.x1 != x1 || probe.z0 != z0 ||
                probe.z1 != z1) {
                Erase(id);
                m_proxies[id].box = box;
                Insert(id);
            } else {
                p.box = box;
            }
        } else {
            p.box = box;
            Insert(id);
        }
        m_queries.push_back(id);
    }

    // Pairs of moved volumes that came apart.
    for (uint32_t id : m_queries) {
        auto& partners = m_proxies[id].partners;
        // Runs backwards because RemovePair moves the last partner into the gap, and that one has
        // been checked by then. All boxes were brought up to date above, so both sides compare
        // current poses.
        for (size_t i = partners.size(); i-- > 0;) {
            uint32_t other = partners[i];
            if (!m_proxies[id].box.Overlaps(m_proxies[other].box)) RemovePair(id, other);
        }
    }

    // Pairs that start now.
    m_entered.clear();
    for (uint32_t id : m_queries) {
        m_candidates.clear();
        // Candidates are gathered first and paired afterwards, so the grid walk is over before
        // pairs change.
        Visit(m_proxies[id], [this](uint32_t other) { m_candidates.push_back(other); });
        for (uint32_t other : m_candidates) {
            const Proxy& p = m_proxies[id];
            const Proxy& q = m_proxies[other];
            // Volumes on one object are not paired with each other.
            if (p.collider->GetGameObject() == q.collider->GetGameObject()) continue;
            // Drops contacts that already exist, including a pair of two moved volumes that the
            // first one's visit has just added.
            if (HasPair(id, other)) continue;
            AddPair(id, other);
            bool older = p.serial < q.serial;
            const Proxy& a = older ? p : q;
            const Proxy& b = older ? q : p;
            m_entered.push_back(
                {a.serial, b.serial, older ? id : other, older ? other : id, a.generation, b.generation});
        }
    }
    // Sorting by serial makes the order independent of the grid walk: (4, 9), (2, 7), (2, 5) is
    // delivered as (2, 5), (2, 7), (4, 9).
    std::sort(m_entered.begin(), m_entered.end(), [](const Entered& x, const Entered& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });

    // Deliveries may switch volumes off, destroy objects or make new volumes: everything is looked up
    // again by slot and generation before each call.
    std::vector<Entered> entered;
    // Worked from a local list whose emptied storage is handed back afterwards for the next step.
    entered.swap(m_entered);
    for (const Entered& e : entered) {
        Deliver(e.a, e.genA, e.b, e.genB);
        // The later-created volume's side is told second, and not at all if the first delivery
        // made either volume unusable.
        Deliver(e.b, e.genB, e.a, e.genA);
    }
    entered.clear();
    m_entered.swap(entered);
    m_stepping = false;
}

bool PhysicsWorld::Usable(uint32_t id, uint32_t gen) const {
    // The null test comes first because the rest reads through the collider. A slot noted with
    // generation 3, freed and filled again has generation 4, so the newcomer does not get the old
    // contact.
    const Proxy& p = m_proxies[id];
    return p.collider && p.generation == gen && p.collider->IsActiveAndEnabled() &&
           !p.collider->IsDestroyed() && !p.collider->GetGameObject()->IsPendingDestroy();
}

void PhysicsWorld::Deliver(uint32_t self, uint32_t selfGen, uint32_t other, uint32_t otherGen) {
    if (!Usable(self, selfGen) || !Usable(other, otherGen)) return;
    GameObject* go = m_proxies[self].collider->GetGameObject();
    const size_t n = go->Components().size(); // components added by a handler wait for the next contact
    for (size_t i = 0; i < n; ++i) {
        // Asked again for each component, since the handler before it may have disabled or
        // destroyed either volume.
        if (!Usable(self, selfGen) || !Usable(other, otherGen)) return;
        const auto& components = go->Components();
        // A handler may also have removed components, leaving fewer than the n counted at the
        // start.
        if (i >= components.size()) return;
        Component* c = components[i].get();
        if (!c->IsActiveAndEnabled() || c->IsDestroyed()) continue;
        c->OnTriggerEnter(*m_proxies[other].collider);
    }
}

} // namespace engine
