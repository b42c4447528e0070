/*
 * Checks the rewarded ad service that RewardedAds::Current() hands out. By default this is a local
 * one that reads its outcome from the stored preferences and passes it to the handler; Install
 * puts another service in its place until null is installed. Scoped preferences keep what the
 * tests store apart from one another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/ScopedPrefs.h"
#include "game/shell/RewardedAd.h"

using namespace TernGameLibs;

namespace {

class RewardedAdTest : public ::testing::Test {
protected:
    engine::ScopedPrefs prefs;
};

TEST_F(RewardedAdTest, TheLocalServiceAnswersOnceWithTheOutcomeTheProfileNames) {
    struct Case {
        const char* stored; // nullptr: nothing stored
        RewardedAdResult result;
    };
    // Names match by exact case, so "Denied" is no known outcome and falls back to Granted, the
    // same as nothing stored.
    for (Case c :
         {Case{nullptr, RewardedAdResult::Granted}, Case{"granted", RewardedAdResult::Granted},
          Case{"denied", RewardedAdResult::Denied}, Case{"unavailable", RewardedAdResult::Unavailable},
          Case{"Denied", RewardedAdResult::Granted}, Case{"", RewardedAdResult::Granted}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Removes the outcome of the case before, without which a case that stores nothing would
        // inherit it.
        prefs->DeleteAll();
        if (c.stored) prefs->SetString(LocalRewardedAd::kOutcomeKey, c.stored);
        IRewardedAd& ads = RewardedAds::Current();
        EXPECT_EQ(ads.IsReady("revive"), c.result != RewardedAdResult::Unavailable);
        std::vector<RewardedAdResult> heard;
        ads.Show("revive", [&](RewardedAdResult r) { heard.push_back(r); });
        // A single element means a single answer, and it must have come before Show returned, as
        // nothing here waits for it.
        EXPECT_EQ(heard, std::vector<RewardedAdResult>{c.result});
    }
}

TEST_F(RewardedAdTest, OutcomesRoundTripThroughTheProfileAndAShowWithoutAHandlerIsHarmless) {
    for (RewardedAdResult r :
         {RewardedAdResult::Granted, RewardedAdResult::Denied, RewardedAdResult::Unavailable}) {
        LocalRewardedAd::SetOutcome(r);
        EXPECT_EQ(LocalRewardedAd::Outcome(), r);
        EXPECT_EQ(prefs->GetString(LocalRewardedAd::kOutcomeKey, ""), LocalRewardedAd::Name(r));
    }
    RewardedAds::Current().Show("revive", nullptr);
}

TEST_F(RewardedAdTest, AnInstalledServiceReplacesTheLocalOneUntilRemoved) {
    struct Always : IRewardedAd {
        int shows = 0;
        bool IsReady(const std::string&) override { return true; }
        void Show(const std::string&, std::function<void(RewardedAdResult)> done) override {
            ++shows;
            done(RewardedAdResult::Granted);
        }
    };
    // The test keeps its own share of the service, so the counter can still be read after the
    // removal.
    auto service = std::make_shared<Always>();
    RewardedAds::Install(service);
    RewardedAdResult heard = RewardedAdResult::Unavailable;
    RewardedAds::Current().Show("revive", [&](RewardedAdResult r) { heard = r; });
    EXPECT_EQ(service->shows, 1);
    EXPECT_EQ(heard, RewardedAdResult::Granted);
    // From here a show must not reach the removed service, which its unchanged count of 1 proves.
    RewardedAds::Install(nullptr);
    RewardedAds::Current().Show("revive", [&](RewardedAdResult r) { heard = r; });
    EXPECT_EQ(service->shows, 1) << "back to the local service";
    EXPECT_TRUE(RewardedAds::Current().IsReady("revive")) << "which grants by default";
}

} // namespace
