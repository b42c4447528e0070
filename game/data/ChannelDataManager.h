#pragma once
#include <functional>
#include <string>

#include "game/data/ChannelData.h"
#include "game/data/TableManager.h"

namespace TernGames {

enum class CHANNEL { Tern = 0, OTHER = 1 };

// The install channel: drawn once per installation from the "Channel" table's shares and kept in the
// profile; when the table changes in a later release, existing players are drawn again (by the old-user
// shares on the same app version, by the new-user shares after an upgrade).
class ChannelDataManager : public TableManager<ChannelData, ChannelDataManager> {
public:
    static constexpr const char* kChannelString = "ChannelString";
    static constexpr const char* kCurrentApplicationVersion = "CurrentApplicationVersion";
    static constexpr const char* ChannelTag = "[NewChannel] ";

    std::string TableName() override { return "Channel"; }

    // The assigned channel, assigning or re-drawing it on the first read in a process. "" (and an error
    // line) when the table has no records and none is stored.
    std::string GetChannel();
    // One line "{0}, {1}, {2}" per record: name, share, old-user share.
    void ShowText();

    // Where the draws take their number in [0, 1] (the shared random source by default); empty restores it.
    void SetRandomSource(std::function<float()> source) { m_random = std::move(source); }

    // The table's signature: every record's name and share in file order, numbers in their shortest
    // round-trip form, so it reads the same under every locale.
    std::string ChannelSignature();
    // Stores the signature and answers whether it changed since the last check; once per process.
    bool CheckChangeChannel();

private:
    float Draw();
    std::string DistributeChannel();
    std::string DistributeChannelAgain(const std::string& current);

    bool m_isCheckChangeChannel = false;
    bool m_emptyReported = false;
    std::function<float()> m_random;
};

} // namespace TernGames
