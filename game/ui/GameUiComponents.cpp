/*
 * Fills the registry that lets templates name their UI components by string. The engine's
 * components go in first, then the game's widgets, the song list cards and the screen-fit and
 * effect-sorting components, followed by the sorting layer names and the sprites. It is a single
 * pass that keeps no state of its own and reports no result. It has to run before a template using
 * these names is instantiated, and a new component type needs a line here before templates can use
 * it.
 */
#include "game/ui/GameUiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "game/shell/LineGetSize.h"
#include "game/shell/MusicWaver.h"
#include "engine/ui/SortingLayer.h"
#include "game/ui/CanvasAutoSet.h"
#include "game/ui/ComMarquee.h"
#include "game/ui/ComStar.h"
#include "game/ui/EmptyForRaycast.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/GameSprites.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/ParticleSystemDepth.h"
#include "game/ui/ParticleSystemDepthAuto.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/PressScale.h"
#include "game/ui/SafeAreaBleed.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SelectPlayer.h"
#include "game/ui/SetCanvasBounds.h"
#include "game/ui/SelectPlayerBtn.h"
#include "game/ui/SongCardLikeState.h"
#include "game/ui/SongCardPlayBtn.h"
#include "game/ui/SongCardStarPanel.h"
#include "game/ui/Switcher.h"
#include "game/ui/UIDragMove.h"
#include "game/ui/UIMainMenuToggle.h"
#include "game/ui/UIParticles.h"
#include "game/ui/UIRoot.h"
#include "game/ui/UISizeAutoChange.h"
#ifdef TT_CHEAT_CONSOLE
#include "game/ui/cheat/CheatWnd2.h"
#endif

namespace TernGames {

// Pairs a C++ type with the string a template uses for it. The two are tied together by nothing
// but these lines, so a class can be renamed freely while its string must keep matching the
// templates.
void GameUiComponents::RegisterComponents() {
    // The engine's set comes first, so the widgets the game's components work with are already
    // known by the time the game's own are added.
    engine::ui::UiComponents::RegisterComponents();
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
    // MusicWaver and LineGetSize come from the TernGameLibs namespace, but their strings carry no
    // namespace, like the others here. Two classes of the same name in different namespaces would
    // therefore compete for one string.
    engine::ComponentRegistry::Register<TernGameLibs::MusicWaver>("MusicWaver");
    engine::ComponentRegistry::Register<TernGameLibs::LineGetSize>("LineGetSize");
    // Screen fit and the sorting of effects shown in the interface.
    engine::ComponentRegistry::Register<SetCanvasBounds>("SetCanvasBounds");
    engine::ComponentRegistry::Register<CanvasAutoSet>("CanvasAutoSet");
    engine::ComponentRegistry::Register<UISizeAutoChange>("UISizeAutoChange");
    engine::ComponentRegistry::Register<SafeAreaBleed>("SafeAreaBleed");
    engine::ComponentRegistry::Register<ParticleSystemDepth>("ParticleSystemDepth");
    engine::ComponentRegistry::Register<ParticleSystemDepthAuto>("ParticleSystemDepthAuto");
    // The names come from ParticleSystemDepth::LayerName, so the effects and the engine's table
    // cannot drift apart in spelling. SetNames receives plain names without numbers, so the
    // position in this list, from Default to Guide, is the one statement of order it gets. A layer
    // added to ESortingLayer needs its name put in the right place here as well.
    engine::ui::SortingLayer::SetNames({ParticleSystemDepth::LayerName(ESortingLayer::Default),
                                        ParticleSystemDepth::LayerName(ESortingLayer::SubWindow),
                                        ParticleSystemDepth::LayerName(ESortingLayer::Popup),
                                        ParticleSystemDepth::LayerName(ESortingLayer::MessageBox),
                                        ParticleSystemDepth::LayerName(ESortingLayer::Common),
                                        ParticleSystemDepth::LayerName(ESortingLayer::Guide)});
#ifdef TT_CHEAT_CONSOLE
    // Built under the same switch as the CheatWnd2 include above; the two conditions must change
    // together or the build breaks.
    CheatWnd2::Install();
#endif
    // Registers sprites rather than component types, so it stands apart from the list above.
    GameSprites::RegisterAll();
}

} // namespace TernGames
