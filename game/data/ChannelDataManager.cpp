/*
 * Assigns the install channel by a weighted draw over the table's records and keeps the result in
 * the preference store. GetChannel is the entry: it returns the stored channel, draws one when
 * none is stored, or draws again when the table's signature differs from the stored one. Both
 * distribute methods take a number from Draw, walk the running sum of the shares and write a newly
 * drawn choice through DataManager::SetChannel. CheckChangeChannel compares and stores the
 * signature once per process, so a later read in that process finds no change.
 */
#include "game/data/ChannelDataManager.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataManager.h"
#include "game/shell/Format.h"

namespace TernGames {
namespace {

std::string Number(float v) {
    char buf[32];
    // to_chars writes no terminating zero, so the string is built from the range up to end.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void Say(const std::string& line) {
    engine::Log::Info(line);
}

} // namespace

std::string ChannelDataManager::ChannelSignature() {
    // Shares of 0.3 for A and 0.7 for B give "A0.3B0.7". PercentOldUser takes no part, so a change
    // to it alone starts no new draw.
    std::string signature;
    for (const auto& record : GetAllItem())
        if (record) signature += record->Name + Number(record->Percent);
    return signature;
}

bool ChannelDataManager::CheckChangeChannel() {
    // A second call in the same process answers false, even right after a change was found.
    if (m_isCheckChangeChannel) return false;
    m_isCheckChangeChannel = true;
    const std::string signature = ChannelSignature();
    // The old signature has to be read before the next line overwrites it.
    const std::string previous = engine::Prefs().GetString(kChannelString, "");
    engine::Prefs().SetString(kChannelString, signature);
    return signature != previous;
}

float ChannelDataManager::Draw() {
    const float r = m_random ? m_random() : engine::Random::Shared().Value01();
    Say(std::string(ChannelTag) + "随机值：" + Number(r));
    return r;
}

std::string ChannelDataManager::DistributeChannel() {
    const float r = Draw();
    std::string chosen;
    float sum = 0;
    for (const auto& record : GetAllItem()) {
        if (!record) continue;
        // The shares act as adjoining intervals: with 0.3 and 0.7, r = 0.5 passes the first sum,
        // 0.3, and stops at the second, 1.0.
        sum += record->Percent;
        Say(std::string(ChannelTag) + "渠道名：" + record->Name + "比例：" + Number(record->Percent));
        if (r <= sum) {
            chosen = record->Name;
            break;
        }
    }
    // Shares that add up to less than r choose no record, and the first one's name is taken
    // instead. GetChannel comes here only after finding a record, so the list is not empty.
    if (chosen.empty()) chosen = GetAllItem().front()->Name;
    DataManager::SetChannel(chosen);
    CheckChangeChannel();
    Say("[Channel Name]" + chosen);
    return chosen;
}

std::string ChannelDataManager::DistributeChannelAgain(const std::string& current) {
    const float r = Draw();
    // A channel that still has an old-user share is kept and nothing is written; the number drawn
    // above then goes unused.
    for (const auto& record : GetAllItem())
        if (record && record->Name == current && record->PercentOldUser > 0) return current;
    // The current channel stays the answer when r lies beyond the sum of the old-user shares.
    std::string chosen = current;
    float sum = 0;
    for (const auto& record : GetAllItem()) {
        if (!record) continue;
        sum += record->PercentOldUser;
        Say(std::string(ChannelTag) + "渠道名：" + record->Name + "比例：" + Number(record->PercentOldUser));
        if (r <= sum) {
            chosen = record->Name;
            break;
        }
    }
    DataManager::SetChannel(chosen);
    CheckChangeChannel();
    Say("[Channel Name]" + chosen);
    return chosen;
}

std::string ChannelDataManager::GetChannel() {
    // Read straight from the store: DataManager::OtherChannel() goes through DataHooks::Channel(),
    // whose default calls this method again.
    std::string channel = engine::Prefs().GetString(DataManager::kOtherChannel, "");
    const bool hasRecords = [this] {
        for (const auto& record : GetAllItem())
            if (record) return true;
        return false;
    }();
    if (!hasRecords) {
        // Nothing to draw from: keep what is stored, assign nothing new.
        if (!m_emptyReported) {
            m_emptyReported = true;
            engine::Log::Error(std::string(ChannelTag) +
                               "the Channel table has no records; no channel is drawn");
        }
        // Leaving before CheckChangeChannel keeps the stored signature from being replaced by that
        // of an empty table.
        return channel;
    }
    if (channel.empty()) {
        channel = DistributeChannel();
        CheckChangeChannel();
        Say("[Channel Name]" + channel);
        Say(std::string(ChannelTag) + channel + ",没有渠道，说明是新用户安装");
        // The version is kept so that a later table change can be told apart: same version draws
        // by old-user shares, another version by new-user shares.
        engine::Prefs().SetString(kCurrentApplicationVersion, engine::Device::AppVersion());
        return channel;
    }
    if (!CheckChangeChannel()) return channel;
    const std::string version = engine::Device::AppVersion();
    if (version == engine::Prefs().GetString(kCurrentApplicationVersion, "")) {
        channel = DistributeChannelAgain(channel);
        Say(std::string(ChannelTag) + channel + ",版本相同，说明是修改渠道");
    } else {
        channel = DistributeChannel();
        Say(std::string(ChannelTag) + channel + ",版本不同，说明是老用户升级");
        engine::Prefs().SetString(kCurrentApplicationVersion, version);
    }
    Say("[Channel Name]" + channel);
    return channel;
}

void ChannelDataManager::ShowText() {
    for (const auto& record : GetAllItem())
        if (record)
            Say(TernGameLibs::Format("{0}, {1}, {2}", record->Name, Number(record->Percent),
                                     Number(record->PercentOldUser)));
}

} // namespace TernGames
