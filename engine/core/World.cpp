#include "engine/core/World.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"

namespace engine {
namespace {
World* g_current = nullptr;
constexpr double kStepEpsilon = 1e-9;
} // namespace

World* World::Current() {
    return g_current;
}

World::World(std::unique_ptr<IClock> clock) : m_clock(std::move(clock)) {
    static uint64_t s_nextSerial = 1;
    m_serial = s_nextSerial++;
    if (!m_clock) {
        auto manual = std::make_unique<ManualClock>();
        m_manual = manual.get();
        m_clock = std::move(manual);
    } else {
        m_manual = dynamic_cast<ManualClock*>(m_clock.get());
    }
    m_lastClock = m_clock->Now();
    auto main = std::make_unique<Scene>("Main");
    main->m_loaded = true;
    m_active = main.get();
    m_scenes.push_back(std::move(main));
    auto persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    persistent->m_loaded = true;
    persistent->m_persistent = true;
    m_persistent = persistent.get();
    m_scenes.push_back(std::move(persistent));
    m_templates = std::make_unique<TemplateLibrary>(*this);
    m_previous = g_current;
    if (m_previous)
        m_outermost = m_previous->m_outermost;
    else {
        m_state = std::make_unique<WorldState>();
        m_state->TakeOver(WorldState::Detached());
    }
    g_current = this;
}

World::~World() {
    // The game's state goes with the world that holds it: first while the objects it points at still
    // live, again for any that the objects' OnDestroy made anew, and before the services it may write to.
    if (m_state) m_state->Clear(WorldState::Lifetime::BeforeObjects);
    // Objects get their OnDisable/OnDestroy as on quitting, so singletons let go of them.
    ProcessDestroys();
    // Everything goes: one pass over the scenes' lists marks it all (independent loads, rather than a
    // walk down every tree) before any OnDestroy runs.
    for (auto& s : m_scenes)
        for (auto& go : s->m_objects)
            go->m_pendingDestroy = true;
    for (auto& s : m_scenes)
        for (GameObject* root : s->GetRootObjects())
            DestroyTree(root);
    ProcessDestroys();
    m_destroyQueue.clear();
    m_componentDestroyQueue.clear();
    m_scenes.clear();
    if (m_state) m_state->Clear();
    while (!m_services.empty()) {
        std::shared_ptr<void> service = std::move(m_services.back().ptr);
        m_services.pop_back();
        service.reset();
    }
    if (m_state) m_state->Clear(); // what the services' teardown made
    if (g_current == this) g_current = m_previous;
    m_state.reset();
}

std::optional<std::string> World::LoadText(const std::string& path) const {
    if (m_textLoader) return m_textLoader(path);
    // Default: the assets folder under the working directory; the application sets its own loader.
    for (const char* ext : {"", ".json", ".txt"}) {
        std::ifstream in("assets/" + path + ext, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

// ---- frame loop ----

void World::Frame() {
    double now = m_clock->Now();
    double real = std::max(0.0, now - m_lastClock);
    m_lastClock = now;
    double unscaled = std::min(real * m_clockRate, m_time.maximumDeltaTime);
    double dt = unscaled * m_time.timeScale;
    ++m_time.frameCount;
    m_time.realtimeSinceStartup += real;
    m_time.unscaledDeltaTime = unscaled;
    // Routines started anywhere in this frame count it as the frame they began waiting in.
    m_routines.SetClock(m_time.time, m_time.realtimeSinceStartup, m_time.frameCount);

    ProcessSceneOps();
    onInput.Invoke();
    RunStarts();

    m_accumulator += dt;
    while (m_time.fixedDeltaTime > 0 && m_accumulator + kStepEpsilon >= m_time.fixedDeltaTime) {
        m_accumulator -= m_time.fixedDeltaTime;
        FixedStep();
    }
    if (m_accumulator < 0) m_accumulator = 0;

    m_time.time += dt;
    m_time.deltaTime = dt;
    m_routines.SetClock(m_time.time, m_time.realtimeSinceStartup, m_time.frameCount);
    RunStarts();
    RunList(kUpdateList, &Component::Update);
    m_routines.Tick(m_time.time, m_time.realtimeSinceStartup, m_time.frameCount);
    RunStarts();
    RunList(kLateList, &Component::LateUpdate);
    onLateFrame.Invoke();
    onRender.Invoke();
    onEndOfFrame.Invoke();
    ProcessDestroys();
}

void World::FixedStep() {
    double savedTime = m_time.time;
    m_time.fixedTime += m_time.fixedDeltaTime;
    m_time.inFixedStep = true;
    m_time.time = m_time.fixedTime;
    m_time.deltaTime = m_time.fixedDeltaTime;
    RunList(kFixedList, &Component::FixedUpdate);
    onFixedStep.Invoke();
    RunStarts();
    m_time.inFixedStep = false;
    m_time.time = savedTime;
}

void World::RunFrames(int n, double dt) {
    if (dt <= 0) dt = m_time.fixedDeltaTime;
    for (int i = 0; i < n; ++i) {
        if (m_manual) m_manual->Advance(dt);
        Frame();
    }
}

bool World::RunUntil(const std::function<bool()>& condition, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        RunFrames(1, dt);
    }
    return condition();
}

void World::SetApplicationPaused(bool paused) {
    if (paused == m_appPaused) return;
    m_appPaused = paused;
    onApplicationPause.Invoke(paused);
}

void World::RunList(ListKind kind, void (Component::*hook)()) {
    auto& list = m_lists[kind];
    ++m_listDepth[kind];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->m_live && c->m_started) (c->*hook)();
    }
    if (--m_listDepth[kind] == 0 && m_listHoles[kind]) {
        size_t w = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[i]->m_slot[kind] = static_cast<int32_t>(w);
            list[w++] = list[i];
        }
        list.resize(w);
        m_listHoles[kind] = false;
    }
}

void World::RunStarts() {
    // Start may create components that need a Start of their own: loop until none is queued.
    while (!m_startQueue.empty()) {
        std::vector<Component*> queue;
        queue.swap(m_startQueue);
        for (Component* c : queue) {
            if (!c) continue;
            c->m_startIndex = -1;
            c->m_startQueued = false;
            if (!c->m_live || c->m_started) continue;
            c->m_started = true;
            c->Start();
        }
    }
}

// ---- objects ----

GameObject* World::CreateObject(std::string name, Transform* parent) {
    return Adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject* World::Adopt(std::unique_ptr<GameObject> go, Transform* parent) {
    GameObject* raw = go.get();
    raw->m_world = this;
    Scene* scene = parent ? parent->GetGameObject()->m_scene : m_active;
    scene->Add(std::move(go));
    if (parent) {
        raw->m_transform.m_parent = parent;
        parent->m_children.push_back(&raw->m_transform);
        raw->m_transform.MarkDirty();
        raw->m_activeInHierarchy = raw->m_activeSelf && parent->GetGameObject()->m_activeInHierarchy;
        if (parent->GetGameObject()->m_building) raw->m_building = true;
    }
    return raw;
}

GameObject* World::Instantiate(std::string_view templatePath, Transform* parent) {
    return m_templates->Instantiate(templatePath, parent);
}

void World::MarkPending(GameObject* go) {
    go->m_pendingDestroy = true;
    for (Transform* c : go->m_transform.m_children)
        MarkPending(c->GetGameObject());
}

void World::Destroy(GameObject* go) {
    if (!go || go->m_pendingDestroy) return;
    MarkPending(go);
    m_destroyQueue.emplace_back(go);
}

void World::Destroy(Component* c) {
    if (!c || c->m_destroyed) return;
    c->m_destroyed = true; // GetComponent stops finding it at once
    m_componentDestroyQueue.emplace_back(c);
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    Transform* t = &go->m_transform;
    while (t->GetParent())
        t = t->GetParent();
    MoveToScene(t->GetGameObject(), m_persistent);
}

void World::MoveToScene(GameObject* go, Scene* scene) {
    if (go->m_scene != scene) {
        auto owned = go->m_scene->Take(go);
        scene->Add(std::move(owned));
    }
    for (Transform* c : go->m_transform.m_children)
        MoveToScene(c->GetGameObject(), scene);
}

void World::ProcessDestroys() {
    // OnDestroy may destroy more; keep going until both queues are empty.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(m_componentDestroyQueue);
        for (auto& c : comps)
            if (Component* live = c.Get()) DestroyComponentNow(live);
        std::vector<Ref<GameObject>> objs;
        objs.swap(m_destroyQueue);
        // Entries freed meanwhile (with a parent queued before them) read as empty.
        for (auto& r : objs)
            if (GameObject* go = r.Get()) DestroyTree(go);
    }
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->m_gameObject;
    if (!go) return;
    if (c->m_live) EndLive(c);
    if (c->m_startIndex >= 0) {
        m_startQueue[static_cast<size_t>(c->m_startIndex)] = nullptr;
        c->m_startIndex = -1;
    }
    if (c->m_awoken) c->OnDestroy();
    m_routines.StopOwnedBy(c);
    c->EndLife();
    auto& v = go->m_components;
    auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
    if (it != v.end()) v.erase(it);
}

void World::Prefetch(const GameObject* go) {
    __builtin_prefetch(go);
    __builtin_prefetch(&go->m_components);
}

void World::DestroyTree(GameObject* go) {
    go->m_pendingDestroy = true;
    for (auto& c : go->m_components)
        __builtin_prefetch(c.get());
    for (auto& c : go->m_components)
        if (c->m_live) EndLive(c.get());
    for (auto& c : go->m_components) {
        if (c->m_startIndex >= 0) {
            m_startQueue[static_cast<size_t>(c->m_startIndex)] = nullptr;
            c->m_startIndex = -1;
        }
        bool awoken = c->m_awoken;
        c->m_destroyed = true;
        if (awoken) c->OnDestroy();
        m_routines.StopOwnedBy(c.get());
        c->EndLife();
    }
    // The whole subtree goes: the children leave the list at once rather than one erase each, which
    // made tearing down a parent of many thousand pieces quadratic. They keep their parent pointer while
    // they are destroyed.
    Transform::ChildList children = std::move(go->m_transform.m_children);
    go->m_transform.m_children.clear();
    // A level's pieces are far more than the caches hold: the next sibling is fetched while this one goes.
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + 1 < children.size()) Prefetch(children[i + 1]->GetGameObject());
        DestroyTree(children[i]->GetGameObject());
    }
    go->m_transform.DetachFromParent();
    go->EndLife();
    m_routines.StopOwnedBy(go);
    go->m_scene->Take(go); // the returned owner frees it here
}

GameObject* World::Find(std::string_view name) const {
    for (auto& s : m_scenes) {
        if (!s->m_loaded) continue;
        if (name.find('/') != std::string_view::npos) {
            if (GameObject* go = s->Find(name); go && go->m_activeInHierarchy && !go->m_pendingDestroy)
                return go;
            continue;
        }
        for (auto& go : s->m_objects)
            if (go->m_activeInHierarchy && !go->m_pendingDestroy && go->GetName() == name) return go.get();
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& s : m_scenes)
        for (auto& go : s->m_objects)
            if (go->m_activeInHierarchy && !go->m_pendingDestroy && go->m_tag == tag) return go.get();
    return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& s : m_scenes)
        for (auto& go : s->m_objects)
            if (go->m_activeInHierarchy && !go->m_pendingDestroy && go->m_tag == tag) out.push_back(go.get());
    return out;
}

size_t World::CountWithTag(std::string_view tag) const {
    size_t n = 0;
    for (auto& s : m_scenes)
        for (auto& go : s->m_objects)
            if (!go->m_pendingDestroy && go->m_tag == tag) ++n;
    return n;
}

size_t World::ObjectCount() const {
    size_t n = 0;
    for (auto& s : m_scenes)
        n += s->m_objects.size();
    return n;
}

// ---- component lifecycle ----

void World::RefreshLive(Component* c) {
    GameObject* go = c->m_gameObject;
    if (!go || go->m_building) return;
    bool active = go->m_activeInHierarchy && !c->m_destroyed;
    if (active && !c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
        // Awake may have disabled or destroyed it, or deactivated the object.
        active = go->m_activeInHierarchy && !c->m_destroyed;
    }
    bool should = active && c->m_enabled;
    if (should && !c->m_live)
        BecomeLive(c);
    else if (!should && c->m_live)
        EndLive(c);
}

void World::BecomeLive(Component* c) {
    c->m_live = true;
    Register(c);
    if (!c->m_started && !c->m_startQueued) {
        c->m_startQueued = true;
        c->m_startIndex = static_cast<int32_t>(m_startQueue.size());
        m_startQueue.push_back(c);
    }
    c->OnEnable();
}

void World::EndLive(Component* c) {
    c->m_live = false;
    Unregister(c);
    m_routines.StopOwnedBy(c);
    c->OnDisable();
}

void World::Register(Component* c) {
    static constexpr uint32_t bits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
    for (int k = 0; k < 3; ++k) {
        if (!(c->m_hooks & bits[k]) || c->m_slot[k] >= 0) continue;
        if (k == kUpdateList && c->m_updateSuspended) continue;
        c->m_slot[k] = static_cast<int32_t>(m_lists[k].size());
        m_lists[k].push_back(c);
    }
}

void World::Unregister(Component* c) {
    for (int k = 0; k < 3; ++k)
        UnregisterFrom(c, k);
}

void World::UnregisterFrom(Component* c, int k) {
    int32_t s = c->m_slot[k];
    if (s < 0) return;
    m_lists[k][static_cast<size_t>(s)] = nullptr;
    c->m_slot[k] = -1;
    m_listHoles[k] = true;
    // Trailing holes go at once; the rest wait for the list's next run, which compacts it in the same
    // pass (scanning for them here made every removal cost the whole list).
    if (m_listDepth[k] > 0) return;
    auto& list = m_lists[k];
    while (!list.empty() && !list.back())
        list.pop_back();
    if (list.empty()) m_listHoles[k] = false;
}

void World::RefreshUpdateSlot(Component* c) {
    if (c->m_updateSuspended)
        UnregisterFrom(c, kUpdateList);
    else
        Register(c);
}

void World::ActivateTree(GameObject* go) {
    for (size_t i = 0; i < go->m_components.size(); ++i)
        RefreshLive(go->m_components[i].get());
    // A snapshot: a hook may reparent or create children. Deeper levels stack theirs after it in one
    // shared list, so activating a tree allocates nothing once the list has grown.
    const auto& children = go->m_transform.m_children;
    if (children.empty()) return;
    const size_t begin = m_activateStack.size();
    m_activateStack.insert(m_activateStack.end(), children.begin(), children.end());
    const size_t end = m_activateStack.size();
    for (size_t i = begin; i < end; ++i)
        ActivateTree(m_activateStack[i]->GetGameObject());
    m_activateStack.resize(begin);
}

// ---- scenes ----

Scene* World::GetScene(std::string_view name) const {
    for (auto& s : m_scenes)
        if (s->m_name == name && !s->m_persistent) return s.get();
    return nullptr;
}

bool World::SetActiveScene(Scene* scene) {
    if (!scene || !scene->m_loaded || scene->m_persistent || scene->m_unloading) return false;
    m_active = scene;
    return true;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_scenes)
        if (s->m_loaded && !s->m_persistent) out.push_back(s.get());
    return out;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->m_scene = std::string(name);
    m_sceneOps.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> World::UnloadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->m_scene = std::string(name);
    op->m_unload = true;
    if (Scene* s = GetScene(name)) s->m_unloading = true;
    m_sceneOps.push_back(op);
    return op;
}

void World::ProcessSceneOps() {
    if (m_sceneOps.empty()) return;
    std::vector<std::shared_ptr<AsyncOperation>> ops;
    ops.swap(m_sceneOps);
    for (auto& op : ops) {
        if (op->m_unload)
            UnloadSceneNow(*op);
        else
            LoadSceneNow(*op);
        op->m_progress = 1.f;
        op->m_done = true;
        op->m_completed.Invoke();
    }
}

void World::LoadSceneNow(AsyncOperation& op) {
    auto scene = std::make_unique<Scene>(op.m_scene);
    Scene* raw = scene.get();
    m_scenes.push_back(std::move(scene));
    raw->m_loaded = true;
    Scene* previous = m_active;
    // New objects of the scene file go into the scene being loaded.
    m_active = raw;
    m_templates->BuildScene(op.m_scene);
    m_active = previous;
}

void World::UnloadSceneNow(AsyncOperation& op) {
    Scene* scene = nullptr;
    for (auto& s : m_scenes)
        if (s->m_name == op.m_scene && !s->m_persistent && s->m_unloading) scene = s.get();
    if (!scene) scene = GetScene(op.m_scene);
    if (!scene) {
        Log::Warn("scene unload: no loaded scene named " + op.m_scene);
        return;
    }
    scene->m_unloading = true;
    // Children always live in their parent's scene: marking the scene's list marks every tree in it.
    for (auto& go : scene->m_objects)
        go->m_pendingDestroy = true;
    for (GameObject* root : scene->GetRootObjects())
        DestroyTree(root);
    ProcessDestroys();
    scene->m_loaded = false;
    if (m_active == scene) {
        m_active = nullptr;
        for (auto& s : m_scenes)
            if (s.get() != scene && s->m_loaded && !s->m_persistent) {
                m_active = s.get();
                break;
            }
    }
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [scene](auto& p) { return p.get() == scene; });
    std::unique_ptr<Scene> dead = std::move(*it);
    m_scenes.erase(it);
    if (!m_active) {
        // Objects always need a home: an empty scene takes the place of the last one.
        auto main = std::make_unique<Scene>("Main");
        main->m_loaded = true;
        m_active = main.get();
        m_scenes.push_back(std::move(main));
    }
}

} // namespace engine
