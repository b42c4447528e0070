#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/DelegateList.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageBus.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/WorldState.h"

namespace engine {

class TemplateLibrary;

struct TimeState {
    double time = 0;      // game time (fixed time while inside a fixed step)
    double deltaTime = 0; // this frame's (or the fixed step's) scaled delta
    double unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0; // caps catch-up after a long frame
    double timeScale = 1;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// Progress of an asynchronous scene load or unload; completes on a later frame.
class AsyncOperation {
public:
    float Progress() const { return m_progress; }
    bool IsDone() const { return m_done; }
    const std::string& SceneName() const { return m_scene; }
    // Called on completion (at once when already done).
    void OnCompleted(Action action) {
        if (m_done)
            action();
        else
            m_completed.Add(std::move(action));
    }

private:
    friend class World;
    std::string m_scene;
    float m_progress = 0;
    bool m_done = false;
    bool m_unload = false;
    DelegateList<> m_completed;
};

// The scenes, their objects and the frame loop: input, fixed steps (FixedUpdate, then the fixed-step
// hooks such as trigger contacts), Update, routines, LateUpdate and the late hooks (tweens), render,
// end-of-frame hooks, then deferred destroys.
class World {
public:
    explicit World(std::unique_ptr<IClock> clock = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code runs in (one per process; tests make their own).
    static World* Current();
    // Unique for each world made in this process, so per-world state can tell a new world at an old address.
    uint64_t Serial() const { return m_serial; }
    // The game state this world reads: the outermost live world's, so a nested world shares its parent's.
    WorldState& State() { return *m_outermost->m_state; }

    const TimeState& Time() const { return m_time; }
    void SetFixedDeltaTime(double seconds) { m_time.fixedDeltaTime = seconds; }
    void SetMaximumDeltaTime(double seconds) { m_time.maximumDeltaTime = seconds; }
    void SetTimeScale(double scale) { m_time.timeScale = scale < 0 ? 0 : scale; }
    // Frames a second the window loop aims at (0: its own default).
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps > 0 ? fps : 0; }
    int TargetFrameRate() const { return m_targetFrameRate; }
    // A small rate correction of the game clock against the clock it reads (1: none), kept apart from the
    // time scale so pausing and syncing to the music never undo each other.
    void SetClockRate(double rate) { m_clockRate = rate > 0 ? rate : 1.0; }
    double ClockRate() const { return m_clockRate; }
    IClock& Clock() { return *m_clock; }
    // The manual clock when the world runs on one, else null.
    ManualClock* Manual() { return m_manual; }

    // One frame, timed by the clock.
    void Frame();
    // On a manual clock: advances it by dt (default: one fixed step) and runs a frame, n times.
    void RunFrames(int n, double dt = 0);
    // Frames until the condition holds or maxFrames ran; true when it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames, double dt = 0);

    GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    // A template instance ("InMap/SoundRoad"); null with a log line when the template is missing or bad.
    GameObject* Instantiate(std::string_view templatePath, Transform* parent = nullptr);
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    void DontDestroyOnLoad(GameObject* go);

    GameObject* Find(std::string_view name) const; // active objects, by name or "root/child" path
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& s : m_scenes)
            for (auto& go : s->m_objects)
                if ((includeInactive || go->m_activeInHierarchy) && !go->m_pendingDestroy)
                    if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    size_t ObjectCount() const;
    // Objects with this tag, inactive ones included, those waiting for their deferred destroy not.
    size_t CountWithTag(std::string_view tag) const;

    Scene& ActiveScene() { return *m_active; }
    Scene& PersistentScene() { return *m_persistent; }
    Scene* GetScene(std::string_view name) const;
    bool SetActiveScene(Scene* scene);
    std::vector<Scene*> LoadedScenes() const;
    // Loads "assets/Scenes/<name>.json" additively on a later frame.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    // Services the world owns, one of each type (contact system, tweens, input, screen, preference store,
    // audio device, text backend): set up by the boot, gone with the world after its objects, newest first.
    // Engine facades read the current world's service, so a new world starts from fresh state.
    template <class T> T* FindService() const {
        for (auto& s : m_services)
            if (s.key == ServiceKey<T>()) return static_cast<T*>(s.ptr.get());
        return nullptr;
    }
    // The service, made on first use (T constructible from the world, or by default).
    template <class T> T& Service() {
        if (T* t = FindService<T>()) return *t;
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, World&>)
            made = std::make_shared<T>(*this);
        else
            made = std::make_shared<T>();
        T& ref = *made;
        ExchangeService<T>(std::move(made));
        return ref;
    }
    // Installs a service (owned, or not owned through a no-op deleter) and hands back the one it replaces;
    // null removes it. A replaced service keeps its place in the teardown order.
    template <class T> std::shared_ptr<T> ExchangeService(std::shared_ptr<T> service) {
        for (auto it = m_services.begin(); it != m_services.end(); ++it) {
            if (it->key != ServiceKey<T>()) continue;
            auto old = std::static_pointer_cast<T>(std::exchange(it->ptr, std::shared_ptr<void>(service)));
            if (!service) m_services.erase(it);
            return old;
        }
        if (service) m_services.push_back({ServiceKey<T>(), std::shared_ptr<void>(std::move(service))});
        return nullptr;
    }
    template <class T> void SetService(std::unique_ptr<T> service) { ExchangeService<T>(std::move(service)); }

    // Expires when the world is destroyed, for holders that may outlive it.
    std::weak_ptr<const void> LifeToken() const { return m_life; }

    RoutineScheduler& Routines() { return m_routines; }
    MessageBus& Bus() { return m_bus; }
    TemplateLibrary& Templates() { return *m_templates; }

    // Text of a built-in resource by relative path (default: files under the assets folder).
    using TextLoader = std::function<std::optional<std::string>(const std::string& path)>;
    void SetTextLoader(TextLoader loader) { m_textLoader = std::move(loader); }
    std::optional<std::string> LoadText(const std::string& path) const;

    // Engine services hook into the loop here.
    DelegateList<> onInput;     // start of the frame
    DelegateList<> onFixedStep; // after each fixed step's FixedUpdates (trigger contacts)
    DelegateList<> onLateFrame; // after LateUpdate (tweens)
    DelegateList<> onRender;
    DelegateList<> onEndOfFrame; // before deferred destroys (preference commit)
    DelegateList<bool> onApplicationPause;
    void SetApplicationPaused(bool paused);
    // Asks the application to end after this frame (the window loop and headless runs read it).
    void RequestQuit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }
    bool IsApplicationPaused() const { return m_appPaused; }

private:
    friend class GameObject;
    friend class Component;
    friend class TemplateLibrary;

    enum ListKind { kUpdateList = 0, kFixedList = 1, kLateList = 2 };

    GameObject* Adopt(std::unique_ptr<GameObject> go, Transform* parent);
    void RefreshLive(Component* c);
    void BecomeLive(Component* c);
    void EndLive(Component* c);
    void ActivateTree(GameObject* go);
    void Register(Component* c);
    void Unregister(Component* c);
    void UnregisterFrom(Component* c, int list);
    // A live component's place in the Update list after its suspension changed.
    void RefreshUpdateSlot(Component* c);
    void RunList(ListKind kind, void (Component::*hook)());
    void RunStarts();
    void FixedStep();
    void ProcessSceneOps();
    void ProcessDestroys();
    void DestroyTree(GameObject* go);
    static void Prefetch(const GameObject* go);
    void DestroyComponentNow(Component* c);
    void MoveToScene(GameObject* go, Scene* scene);
    void MarkPending(GameObject* go);
    void LoadSceneNow(AsyncOperation& op);
    void UnloadSceneNow(AsyncOperation& op);

    struct ServiceSlot {
        const void* key;
        std::shared_ptr<void> ptr;
    };
    template <class T> static const void* ServiceKey() {
        static const char key = 0;
        return &key;
    }

    std::unique_ptr<IClock> m_clock;
    ManualClock* m_manual = nullptr;
    double m_lastClock = 0;
    double m_accumulator = 0;
    TimeState m_time;
    bool m_appPaused = false;
    double m_clockRate = 1.0;
    int m_targetFrameRate = 0;
    bool m_quitRequested = false;

    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_active = nullptr;
    Scene* m_persistent = nullptr;

    std::vector<Component*> m_lists[3];
    bool m_listHoles[3] = {false, false, false};
    int m_listDepth[3] = {0, 0, 0};
    std::vector<Component*> m_startQueue;
    std::vector<Transform*> m_activateStack; // snapshots of child lists while trees are activated
    // Handles, not pointers: a queued object may be freed first with its parent or its scene.
    std::vector<Ref<GameObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    std::vector<std::shared_ptr<AsyncOperation>> m_sceneOps;

    RoutineScheduler m_routines;
    MessageBus m_bus;
    std::unique_ptr<TemplateLibrary> m_templates;
    TextLoader m_textLoader;
    std::vector<ServiceSlot> m_services;
    std::shared_ptr<const char> m_life = std::make_shared<const char>(0);
    World* m_previous = nullptr;
    World* m_outermost = this;
    std::unique_ptr<WorldState> m_state;
    uint64_t m_serial = 0;
};

} // namespace engine
