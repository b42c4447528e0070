#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace TernGameLibs {

// Bars that dance with the music: every second frame each bar's fill follows one band of the music's
// spectrum, on equal bands of the lower half (mode != 0) or on octave bands (mode 0). Two mirrored copies
// of the bars (reflections) get the same fills. Silence draws every bar empty.
class MusicWaver : public engine::Component {
public:
    static constexpr int kEqualSamples = 512;
    static constexpr int kMaxOctaveSamples = 2048;

    std::vector<engine::ObjectRef> musicNoteImgs;
    std::vector<engine::ObjectRef> mirrorMusicNoteImgs;
    std::vector<engine::ObjectRef> mirrorMusicNoteImgs2;
    int mode = 0;
    float allSize = 10.f;
    engine::RoutineHandle enumerator;

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDestroy() override;

    // One sum per bar over equal slices of the first half of `spectrum`, each ⌊256 / bars⌋ values wide.
    // Nothing for no bars; values past the spectrum's end count as 0.
    static std::vector<float> EqualBands(const std::vector<float>& spectrum, int bars);
    // The spectrum size octave bands need for `bars` bars, and the width of the first band; size 0 when
    // the bars would need more than 2048 values.
    struct OctaveLayout {
        int size = 0;
        int width = 1;
    };
    static OctaveLayout Octaves(int bars);
    // Bar i sums width·2^i values from index width·2^i − 1.
    static std::vector<float> OctaveBands(const std::vector<float>& spectrum, int bars, int width);
    // A bar's fill from its band value: 4·⌊ln(v + 1)·allSize·2⌋ / allSize, kept within 0..1 (0 for a
    // non-positive allSize).
    static float Fill(float bandValue, float allSize);

    // One drawing step: reads the music's spectrum and sets every bar (what the routine does every second
    // frame). False when octave bands cannot be drawn for this many bars.
    bool DrawOnce();

private:
    engine::Routine Draw();
    void SetFills(const std::vector<float>& bands);
    int BarCount() const { return static_cast<int>(musicNoteImgs.size()); }
};

} // namespace TernGameLibs
