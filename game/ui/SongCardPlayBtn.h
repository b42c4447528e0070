#pragma once
#include <any>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace TernGames {

class SongData;

// A card's preview button: plays or pauses a try-out of the song, with a ring that fills while its audio
// downloads. Play shows while the song is not the one playing, pause while it is; a song whose audio was
// never fetched shows the download icon instead of play.
class SongCardPlayBtn : public engine::Component {
public:
    engine::ObjectRef m_startGo;                           // play icon
    engine::ObjectRef m_pauseGo;                           // pause icon
    engine::ComponentRef<engine::ui::Image> m_progressImg; // download ring
    engine::ComponentRef<engine::ui::Button> m_button;
    engine::ObjectRef m_downLoadGo; // download icon

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    const std::shared_ptr<TernGames::SongData>& Song() const { return m_songData; }
    void SetSongData(const std::shared_ptr<TernGames::SongData>& song);

    void CheckPlay();
    bool SetIsPlay();
    void SetNoPlay();
    void OnClickStart();
    bool IsPlay() const { return m_isPlay; }
    // Whether the per-frame download progress is being followed.
    bool FollowsProgress() const { return m_followsProgress; }

private:
    void OnChangePlaySong(const std::any&);
    void PauseMusic();
    void UpdateProgress();
    void AddProgressAction();
    void RemoveProgressAction();
    bool IsCurrent() const;

    std::shared_ptr<TernGames::SongData> m_songData;
    bool m_isPlay = false;
    bool m_followsProgress = false;
};

} // namespace TernGames
