#pragma once
#include <optional>
#include <string>

#include "game/shell/StartUpServices.h"

namespace TernGames {

// The start-up scene's calls into the game: the content update through UpdateHelper, localisation, the
// table preload through the text asset manager, the start-up window, analytics and the profile.
class GameStartUpServices : public TernGameLibs::StartUpServices {
public:
    // An address chosen by the host replaces the configured one; an empty one means no content update.
    explicit GameStartUpServices(std::optional<std::string> contentUrl = std::nullopt)
        : m_contentUrl(std::move(contentUrl)) {}

    // The component types of the start-up scene and of the service templates under "ThirdAdd/".
    static void RegisterComponents();

    void SetVerCode(const std::string& verCode) override;
    void BeginUpdate(const std::string& remoteUrl, const std::vector<std::string>& resGroup,
                     std::int32_t maxTaskCount, bool checkUpdate, std::function<void()> onFinish) override;
    void InitLanguage() override;
    engine::Routine LoadAllTables(TernGameLibs::HomeScene& scene) override;
    void OpenStartUpWnd() override;
    void UpdateStartUpProgress(float fraction) override;
    void StartAnalytics() override;
    int GameDayofYear() override;
    void SetGameDayofYear(int value) override;

private:
    std::optional<std::string> m_contentUrl;
};

} // namespace TernGames
