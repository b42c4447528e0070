/*
 * Carries the game's start-up work to the managers, windows and loaders that do it. Two steps span
 * frames: the content update, which reports its end through a callback, and the table load, a
 * coroutine its caller can await. Both hold engine objects through Ref and look them up again
 * after each wait, since a scene or helper may be gone by then. Progress goes to StartUpWnd only
 * while that window exists, so the steps also run without it.
 */
#include "game/ui/GameStartUpServices.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/net/Url.h"
#include "game/analytics/ATTManager.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/analytics/AnalyticHelper.h"
#include "game/analytics/CloudSDKMgr.h"
#include "game/data/DataManager.h"
#include "game/data/LanguagesManager.h"
#include "game/data/TablePreloader.h"
#include "game/resources/Const.h"
#include "game/resources/TextAssetManager.h"
#include "game/resources/UpdateHelper.h"
#include "game/shell/GameLog.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/HomeScene.h"
#include "game/shell/MainScript.h"
#include "game/shell/RewardedAdMgr.h"
#include "game/ui/StartUpWnd.h"

namespace TernGames {
namespace {

// The update's progress on the start-up window, once a frame while the start-up waits for it.
engine::Routine ShowUpdateProgress(engine::Ref<TernGameRes::UpdateHelper> helper) {
    while (TernGameRes::UpdateHelper* h = helper.Get()) {
        // Progress is shown before the waiting test, so the last value still reaches the window on
        // the pass that ends the loop.
        if (StartUpWnd::Exist()) StartUpWnd::Instance()->UpdateDownload(h->Progress());
        if (!h->Waiting()) break;
        co_await engine::NextFrame();
    }
}

} // namespace

void GameStartUpServices::RegisterComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<TernGameLibs::MainScript>("MainScript");
    ComponentRegistry::Register<TernGameLibs::HomeScene>("HomeScene");
    ComponentRegistry::Register<TernGameLibs::RewardedAdMgr>("RewardedAdMgr");
    ComponentRegistry::Register<AnalyticHelper>("AnalyticHelper");
    ComponentRegistry::Register<AnalyticDataHelper>("AnalyticDataHelper");
    ComponentRegistry::Register<CloudSDKMgr>("CloudSDKMgr");
    ComponentRegistry::Register<ATTManager>("ATTManager");
}

void GameStartUpServices::SetVerCode(const std::string& verCode) {
    TernGameRes::Const::SetVerCode(verCode);
}

// Calls onFinish before returning when there is no address or no UpdateHelper, so a caller must be
// ready for it to run inside this call.
void GameStartUpServices::BeginUpdate(const std::string& remoteUrl, const std::vector<std::string>& resGroup,
                                      std::int32_t maxTaskCount, bool checkUpdate, std::function<void()> onFinish) {
    // A set m_contentUrl wins even when it is empty: with remoteUrl given and an empty override,
    // the update is skipped.
    const std::string url = m_contentUrl ? *m_contentUrl : remoteUrl;
    if (url.empty()) {
        TernGameLibs::GameLog::Info("(ResmgrNative) no content server: built-in content only");
        if (onFinish) onFinish();
        return;
    }
    TernGameRes::UpdateHelper* helper = TernGameRes::UpdateHelper::Instance();
    if (!helper) {
        if (onFinish) onFinish();
        return;
    }
    // Added before the update begins, so the callback is already in the list should the update end
    // within BeginUpdate.
    helper->OnDownLoadFinish.push_back(std::move(onFinish));
    // A content server on this machine (the developer's, a file address) needs no network link: the
    // device's view of the network only speaks for servers elsewhere.
    helper->BeginUpdate(url, resGroup, maxTaskCount, checkUpdate || engine::IsOnThisMachine(url));
    helper->StartRoutine(ShowUpdateProgress(engine::Ref<TernGameRes::UpdateHelper>(helper)));
}

void GameStartUpServices::InitLanguage() {
    LanguagesManager::Instance().InitLanguage();
}

engine::Routine GameStartUpServices::LoadAllTables(TernGameLibs::HomeScene& scene) {
    TernGameRes::TextAssetManager::InstallAsTableSource();
    TablePreloader tables;
    engine::Ref<TernGameLibs::HomeScene> home(&scene);
    // Capturing tables by reference works because it lives in the coroutine's frame, which
    // outlasts the awaited load. The total is set before the event fires, so listeners can set
    // count against it.
    tables.OnLoadingTables.Add([home, &tables](int count) {
        if (TernGameLibs::HomeScene* h = home.Get()) {
            h->SetTableNums(tables.TableNums());
            h->OnLoadingTables.Invoke(count);
        }
    });
    co_await tables.LoadAllTables();
    // Sets the total once more after the load, which covers a load that raised no event.
    if (TernGameLibs::HomeScene* h = home.Get()) h->SetTableNums(tables.TableNums());
}

void GameStartUpServices::OpenStartUpWnd() {
    GlobalFunc::OpenWnd<StartUpWnd>();
    if (StartUpWnd::Exist()) StartUpWnd::Instance()->SetVersionCode(TernGameRes::Const::VerCode);
}

void GameStartUpServices::UpdateStartUpProgress(float fraction) {
    if (StartUpWnd::Exist()) StartUpWnd::Instance()->UpdateSlider(fraction);
}

void GameStartUpServices::StartAnalytics() {
    if (auto* helper = AnalyticHelper::Instance()) helper->Initialize();
    if (auto* helper = AnalyticDataHelper::Instance()) helper->Init();
}

int GameStartUpServices::GameDayofYear() {
    return DataManager::GameDayofYear();
}

void GameStartUpServices::SetGameDayofYear(int value) {
    DataManager::SetGameDayofYear(value);
}

} // namespace TernGames
