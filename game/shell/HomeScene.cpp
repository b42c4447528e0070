/*
 * Drives start-up from stored settings to the game scene. OnCreate reads the configuration and
 * starts the content update, whose callback leads to OnDownLoadFinish; with no configuration that
 * step is left pending for OnStart. OnDownLoadFinish passes once, makes the service objects and
 * starts the routine that loads the tables and then switches scenes. The flags m_creating,
 * m_finishPending and m_downloadFinished keep this order whether the update answers at once or
 * much later.
 */
#include "game/shell/HomeScene.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/StartUpServices.h"
#include "game/shell/Utils.h"

namespace TernGameLibs {
namespace {

// A whole number written as a number or as numeric text.
std::optional<int> IntegerOf(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int>();
    // Numbers written with a fraction or an exponent are held as doubles, so 60.0 arrives here and
    // gives 60.
    if (v.is_number()) return static_cast<int>(v.get<double>());
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        char* end = nullptr;
        const long n = std::strtol(s.c_str(), &end, 10);
        // The whole text must be consumed: "60" gives 60, while "60s" stops at the 's' and gives
        // none.
        if (!s.empty() && end && *end == '\0') return static_cast<int>(n);
    }
    return std::nullopt;
}

// A missing key and a value that is not text both give empty text, so these settings are optional
// and raise no error.
std::string TextOf(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

bool HomeScene::InternetReachability() {
    return engine::Device::IsReachable();
}

std::optional<StartUpConfig> HomeScene::ReadConfig() {
    // Having no current world is handled like a missing file.
    auto text = engine::World::Current() ? engine::World::Current()->LoadText("LocalData/Config") : std::nullopt;
    if (!text) {
        GameLog::Error("LocalData/Config is missing: starting with the built-in content only");
        return std::nullopt;
    }
    // With exceptions switched off, malformed text yields a discarded value, which the next test
    // catches.
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        GameLog::Error("LocalData/Config is not a JSON object: starting with the built-in content only");
        return std::nullopt;
    }
    StartUpConfig config;
    // The version may be text or an integer: "12" and 12 both end up as the text "12". Any other
    // type leaves it empty and is refused below.
    auto ver = json.find("VerCode");
    if (ver != json.end() && ver->is_string()) config.VerCode = ver->get<std::string>();
    else if (ver != json.end() && ver->is_number_integer()) config.VerCode = ver->dump();
    if (config.VerCode.empty()) {
        GameLog::Error("LocalData/Config has no \"VerCode\": starting with the built-in content only");
        return std::nullopt;
    }
    // A bad wait time is only logged and stays 0; unlike a missing version, it does not reject the
    // configuration.
    if (auto wait = json.find("DefaultOpenAdWaitTime"); wait != json.end()) {
        if (auto n = IntegerOf(*wait))
            config.DefaultOpenAdWaitTime = *n;
        else
            GameLog::Error("LocalData/Config: \"DefaultOpenAdWaitTime\" is not a whole number: " + wait->dump());
    }
    config.IOSRemoteUrl = TextOf(json, "IOSRemoteUrl");
    config.ANDRemoteUrl = TextOf(json, "ANDRemoteUrl");
    config.AppUrl = TextOf(json, "AppUrl");
    return config;
}

std::vector<std::string> HomeScene::ReadThirdAddTo() {
    std::vector<std::string> names;
    auto text = engine::World::Current() ? engine::World::Current()->LoadText("LocalData/ThirdAddTo") : std::nullopt;
    if (!text) {
        GameLog::Error("LocalData/ThirdAddTo is missing: no outside services");
        return names;
    }
    // A failed parse gives a discarded value, which is not an array either, so the single test
    // below covers both cases.
    const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) {
        GameLog::Error("LocalData/ThirdAddTo is not a list of service names");
        return names;
    }
    // Bad entries are skipped one by one, so the valid names around them are still returned in
    // file order.
    for (const auto& entry : list) {
        if (entry.is_string() && !entry.get<std::string>().empty())
            names.push_back(entry.get<std::string>());
        else
            GameLog::Error("LocalData/ThirdAddTo: skipping an entry that is not a name: " + entry.dump());
    }
    return names;
}

void HomeScene::OnCreate() {
    StartUpServices& services = StartUpServices::Current();
    const std::optional<StartUpConfig> config = ReadConfig();
    Utils::DeviceLevel(); // logs the level
    GetWorld().SetTargetFrameRate(targetFrameRate);
    if (config) {
        TernGames::GlobalFunc::SetDefaultOpenAdWaitTime(config->DefaultOpenAdWaitTime);
        TernGames::GlobalFunc::SetAppUrl(config->AppUrl);
        services.SetVerCode(config->VerCode);
        // Replaces the header's default group. A VerCode of "12" gives "game-12" followed by
        // "resources".
        ResGroup = {"game-" + config->VerCode, "resources"};
        const bool ios = engine::Device::Platform() == "iOS";
        const std::string remoteUrl = ios ? config->IOSRemoteUrl : config->ANDRemoteUrl;
        m_updating = true;
        // The callback holds a Ref instead of a bare this, because the update may answer after
        // this object has gone; Get then gives null and the answer is dropped.
        engine::Ref<HomeScene> self(this);
        services.BeginUpdate(remoteUrl, ResGroup, MaxTaskCount, InternetReachability(), [self] {
            if (HomeScene* home = self.Get()) home->OnDownLoadFinish();
        });
    }
    // Runs after the update has begun; even an update that answers inside BeginUpdate cannot reach
    // the tables before this, since m_creating is still true.
    services.InitLanguage();
    // Without a configuration there is nothing to update: straight on to the tables.
    if (!config) m_finishPending = true;
}

void HomeScene::OnStart() {
    // Has to be cleared before the call below, or OnDownLoadFinish would only mark itself pending
    // again and start-up would stop there.
    m_creating = false;
    if (m_finishPending) OnDownLoadFinish();
}

void HomeScene::OnDownLoadFinish() {
    // An update that answers while the object is still being made goes on just before its first frame,
    // once localisation is up and routines can run.
    if (m_creating) {
        m_finishPending = true;
        return;
    }
    // A second answer ends here, so services are not made twice and the tables' routine starts
    // once.
    if (m_downloadFinished) return;
    m_downloadFinished = true;
    m_updating = false;
    // Listeners run before any service object exists and before table loading starts.
    OnResDownLoadFinish.Invoke();
    // The services exist before analytics starts, whether or not the tables are all at hand at once.
    CreateServices();
    StartRoutine(LoadAllTables());
}

void HomeScene::CreateServices() {
    // A service that cannot be made is logged and passed over, so it holds up neither the other
    // services nor the tables.
    for (const std::string& name : ReadThirdAddTo()) {
        engine::GameObject* go = GetWorld().Instantiate("ThirdAdd/" + name);
        if (!go) {
            GameLog::Error("ThirdAdd/" + name + " is missing: service skipped");
            continue;
        }
        LoadedOneSDK.Invoke(go);
    }
}

engine::Routine HomeScene::LoadAllTables() {
    co_await StartUpServices::Current().LoadAllTables(*this);
    // Set before the event, so listeners asking TablesLoaded() already get true.
    m_tablesLoaded = true;
    OnLoadedAllTables.Invoke();
    // Requested only after the listeners of OnLoadedAllTables have been called.
    GetWorld().LoadSceneAsync(kGameScene);
    // The start-up scene, this object with it, goes as the game scene comes in.
    if (engine::Scene* scene = GetGameObject()->GetScene(); scene && scene->Name() == kSceneName)
        GetWorld().UnloadSceneAsync(kSceneName);
}

} // namespace TernGameLibs
