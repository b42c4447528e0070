/*
 * Checks how a UI item is created from a template, shown, hidden, sized, grayed and closed. A
 * small badge template is served from memory, and the badge class records what it sees while it is
 * being initialised. Failures are read from captured log lines and a null scene object, since
 * creation still returns an item when the template is missing.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UIItem.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;

namespace {

// Knows its template only as a derived class: two-phase creation must see it.
class BadgeItem : public UIItem {
public:
    std::string TemplateName() const override { return name; }
    bool Initialize() override {
        seenAtInit = TemplateName();
        // Looked up before the base Initialize runs, so the template's objects must already exist
        // when this hook is called.
        label = Control("Label");
        return UIItem::Initialize();
    }
    // A member of the derived class: it has no value while a base constructor runs, so the name
    // can only be read once construction is complete.
    std::string name = "Badge";
    std::string seenAtInit;
    engine::GameObject* label = nullptr;
};

class MissingItem : public UIItem {
public:
    std::string TemplateName() const override { return "NoSuchItem"; }
};

class UIItemTest : public UiFixture {
protected:
    void SetUp() override {
        // The fixture's text loader looks through this list at each load and accepts the path with
        // or without ".json".
        extra.push_back({"UI/Item/Badge", R"({"name":"Badge","components":[{"type":"Image"}],
            "children":[{"name":"Label","components":[{"type":"Text","text":"hi"}]}]})"});
        UiFixture::SetUp();
    }
};

} // namespace

TEST_F(UIItemTest, DerivedItemsInitialiseWithTheirOwnTemplate) {
    auto item = UIItem::Create<BadgeItem>(root->SafeLayer(ECanvasLayer::Common), "MyBadge");
    EXPECT_EQ(item->seenAtInit, "Badge");
    ASSERT_NE(item->SelfObject(), nullptr);
    EXPECT_EQ(item->SelfObject()->GetName(), "MyBadge");
    EXPECT_NE(item->label, nullptr);
    EXPECT_TRUE(item->Initialized());
}

TEST_F(UIItemTest, MissingTemplateLogsAndShowWarns) {
    engine::LogCapture log;
    auto item = UIItem::Create<MissingItem>();
    EXPECT_EQ(item->SelfObject(), nullptr);
    EXPECT_TRUE(log.Contains("Can not load template: NoSuchItem"));
    item->Show();
    EXPECT_TRUE(log.Contains("Try to show a instance of 'NoSuchItem' with no 'SelfObject'."));
}

TEST_F(UIItemTest, AClosedItemCannotBeShownAgain) {
    auto item = UIItem::Create<BadgeItem>(root->SafeLayer(ECanvasLayer::Common));
    engine::Ref<engine::GameObject> go(item->SelfObject());
    item->Close();
    EXPECT_EQ(item->SelfObject(), nullptr);
    // Capturing starts after Close, so the warning found must come from Show.
    engine::LogCapture log;
    item->Show();
    EXPECT_TRUE(log.Contains("with no 'SelfObject'"));
    // Close drops the item's pointer at once, but the scene object goes only at the end of the
    // frame.
    Frame();
    EXPECT_FALSE(go);
}

TEST_F(UIItemTest, ShowHideSizeAndGray) {
    auto item = UIItem::Create<BadgeItem>(root->SafeLayer(ECanvasLayer::Common));
    item->Hide();
    // Hiding works through the canvas group's alpha, and NeedShow is true only while the item is
    // hidden.
    EXPECT_TRUE(item->NeedShow());
    EXPECT_EQ(item->CanvasGroup()->alpha, 0.f);
    item->Show();
    EXPECT_FALSE(item->NeedShow());
    EXPECT_EQ(item->CanvasGroup()->alpha, 1.f);
    item->layoutElement();
    item->SetSize({120, 40});
    EXPECT_EQ(item->rectTransform()->sizeDelta, glm::vec2(120, 40));
    EXPECT_TRUE(item->IsLayoutElement());
    // Called on the root only; the label's colour shows that children are grayed too.
    UIItem::SetGray(item->SelfObject(), true);
    EXPECT_EQ(item->SelfObject()->GetComponent<engine::ui::Image>()->color.r, 0.f);
    EXPECT_EQ(item->label->GetComponent<engine::ui::Text>()->color.r, 0.f);
}
