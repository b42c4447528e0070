#pragma once
#include <string>
#include <vector>

namespace songgen {

// One note to play: when, how long, which pitch (MIDI number, 69 = A 440 Hz) and how hard.
struct NoteEvent {
    double start = 0;
    double duration = 0;
    double pitch = 60;
    float velocity = 1;
    float pan = 0;  // -1 left .. 1 right
    float send = 0; // share sent to the reverb
};

// A synthesised voice. Each note is rendered on its own, from its start, as mono samples that include its
// release; the song mixer places and pans them. The sound depends on pitch, duration and velocity only, never
// on the start, so a repeated note can reuse one rendering.
class Instrument {
public:
    // Kinds: kick, snare, clap, hat, openhat, round, saw, warm, glass, bell, square, flute, pluck,
    // woodblock, click.
    static bool IsKnown(const std::string& kind);

    explicit Instrument(std::string kind) : m_kind(std::move(kind)) {}
    const std::string& Kind() const { return m_kind; }

    std::vector<float> Render(const NoteEvent& note, int rate) const;

private:
    std::string m_kind;
};

} // namespace songgen
