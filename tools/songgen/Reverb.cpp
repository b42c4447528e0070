/*
 * Each input frame is averaged to mono and, for each side, runs through six combs side by side
 * whose sum then passes four allpasses in turn. The ring buffers and filter stores keep their
 * contents between calls, so a second Process call on one object would carry on the first one's
 * echoes. The output is as long as the input, which cuts any ringing beyond it.
 */
#include "tools/songgen/Reverb.h"

namespace songgen {
namespace {

constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491};
constexpr int kAllpasses[] = {556, 441, 341, 225};
constexpr int kSpread = 23;
constexpr float kFeedback = 0.8f;
constexpr float kDamp = 0.25f;

} // namespace

Reverb::Reverb(int rate) {
    // Delay lengths are given for 44100 Hz and scaled to keep their time: at 48000 Hz 1116 becomes
    // 1214.
    const double scale = rate / 44100.0;
    for (int side = 0; side < 2; ++side) {
        for (int n : kCombs)
            m_combs[side].push_back(
                {std::vector<float>(static_cast<size_t>((n + side * kSpread) * scale)), 0, 0});
        for (int n : kAllpasses)
            m_allpasses[side].push_back(
                {std::vector<float>(static_cast<size_t>((n + side * kSpread) * scale)), 0, 0});
    }
}

std::vector<float> Reverb::Process(const std::vector<float>& send) {
    std::vector<float> wet(send.size());
    for (size_t i = 0; i + 1 < send.size(); i += 2) {
        const float in = (send[i] + send[i + 1]) * 0.5f * 0.1f;
        for (int side = 0; side < 2; ++side) {
            float acc = 0;
            for (auto& c : m_combs[side]) {
                float y = c.buffer[c.pos];
                // A one-pole low-pass in the loop, so each echo is duller than the last; with
                // feedback below 1 it also dies away.
                c.store = y * (1 - kDamp) + c.store * kDamp;
                c.buffer[c.pos] = in + c.store * kFeedback;
                if (++c.pos == c.buffer.size()) c.pos = 0;
                acc += y;
            }
            for (auto& a : m_allpasses[side]) {
                float b = a.buffer[a.pos];
                a.buffer[a.pos] = acc + b * 0.5f;
                if (++a.pos == a.buffer.size()) a.pos = 0;
                acc = b - acc;
            }
            wet[i + static_cast<size_t>(side)] = acc;
        }
    }
    return wet;
}

} // namespace songgen
