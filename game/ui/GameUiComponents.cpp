#include "game/ui/GameUiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "game/shell/LineGetSize.h"
#include "game/shell/MusicWaver.h"
#include "game/ui/ComMarquee.h"
#include "game/ui/ComStar.h"
#include "game/ui/EmptyForRaycast.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/GameSprites.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/PressScale.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SelectPlayer.h"
#include "game/ui/SelectPlayerBtn.h"
#include "game/ui/SongCardLikeState.h"
#include "game/ui/SongCardPlayBtn.h"
#include "game/ui/SongCardStarPanel.h"
#include "game/ui/Switcher.h"
#include "game/ui/UIDragMove.h"
#include "game/ui/UIMainMenuToggle.h"
#include "game/ui/UIParticles.h"
#include "game/ui/UIRoot.h"

namespace TernGames {

void GameUiComponents::Register() {
    engine::ui::UiComponents::Register();
    engine::ComponentRegistry::Register<UIRoot>("UIRoot");
    engine::ComponentRegistry::Register<EventTriggerListener>("EventTriggerListener");
    engine::ComponentRegistry::Register<UIDragMove>("UIDragMove");
    engine::ComponentRegistry::Register<Switcher>("Switcher");
    engine::ComponentRegistry::Register<UIMainMenuToggle>("UIMainMenuToggle");
    engine::ComponentRegistry::Register<EmptyForRaycast>("EmptyForRaycast");
    engine::ComponentRegistry::Register<UIParticles>("UIParticles");
    engine::ComponentRegistry::Register<ComStar>("ComStar");
    engine::ComponentRegistry::Register<PressScale>("PressScale");
    engine::ComponentRegistry::Register<LocalizationText>("LocalizationText");
    engine::ComponentRegistry::Register<LocalizationTextMesh>("LocalizationTextMesh");
    engine::ComponentRegistry::Register<LocalizationFont>("LocalizationFont");
    engine::ComponentRegistry::Register<RightToLeftLayout>("RightToLeftLayout");
    // The song list and its cards.
    engine::ComponentRegistry::Register<ScrollViewExpand>("ScrollViewExpand");
    engine::ComponentRegistry::Register<NormalSongCard>("NormalSongCard");
    engine::ComponentRegistry::Register<SongCardPlayBtn>("SongCardPlayBtn");
    engine::ComponentRegistry::Register<SongCardLikeState>("SongCardLikeState");
    engine::ComponentRegistry::Register<SongCardStarPanel>("SongCardStarPanel");
    engine::ComponentRegistry::Register<PlayCurrBtn>("PlayCurrBtn");
    engine::ComponentRegistry::Register<SelectPlayer>("SelectPlayer");
    engine::ComponentRegistry::Register<SelectPlayerBtn>("SelectPlayerBtn");
    engine::ComponentRegistry::Register<ComMarquee>("ComMarquee");
    engine::ComponentRegistry::Register<TernGameLibs::MusicWaver>("MusicWaver");
    engine::ComponentRegistry::Register<TernGameLibs::LineGetSize>("LineGetSize");
    GameSprites::RegisterAll();
}

} // namespace TernGames
