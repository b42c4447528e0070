/*
 * Checks the window system: the order of a window's hooks, which window is active, when objects
 * are destroyed, how instances are made, and the queues of pop-up windows. Small test windows
 * write each hook call to a shared log, and tests compare that log with the expected text. Their
 * templates are tiny JSON texts served from memory, so only the window logic is at work. The log
 * outlives a single test, so it is cleared at the start of each one and before a step whose hooks
 * are compared alone.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/Window.h"
#include "tests/game/ui/UiFixture.h"

using namespace TernGames;

namespace {

std::vector<std::string> g_log;
bool g_deactiveSawObject = false;

// Base of the windows whose hooks are logged. An entry is a letter and the template name, such as
// "O:TSubA", so the classes built on it need different templates. Windows below that reuse a
// template derive from Window directly and write nothing to the log.
template <class T> class TestWnd : public Window<T> {
public:
    bool OnOpen() override { return Note("O"); }
    bool OnClose() override { return Note("C"); }
    bool OnShow() override { return Note("S"); }
    bool OnHide() override { return Note("H"); }
    void OnActive() override {
        Note("A");
        Window<T>::OnActive();
    }
    void OnDeactive() override {
        Note("D");
        // Remembers whether the scene object was still there during deactivation, which cannot be
        // found out once the window has closed.
        g_deactiveSawObject = this->WndObject() != nullptr;
    }

private:
    bool Note(const char* what) {
        g_log.push_back(std::string(what) + ":" + this->TemplateName());
        return true;
    }
};

struct MainWnd : TestWnd<MainWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TMain"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::Main; }
};
struct SubAWnd : TestWnd<SubAWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TSubA"}; }
};
struct SubBWnd : TestWnd<SubBWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TSubB"}; }
};
struct PopWnd : TestWnd<PopWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TPop"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::Popup; }
};
// Refuses to be the active window, so opening it on top leaves the window below active and logs
// only its own "O".
struct GuideWnd : TestWnd<GuideWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TGuide"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::Guide; }
    bool CanBeActiveWindow() const override { return false; }
};
struct StubbornWnd : Window<StubbornWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TSubA"}; }
    // CancelClose is what keeps the window open here; the hook still returns true.
    bool OnClose() override {
        CancelClose();
        return true;
    }
};
struct MissingWnd : Window<MissingWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"NoSuchWindow"}; }
};
// Declares no template at all, unlike MissingWnd, which names one that cannot be found. The two
// fail with different messages.
struct UnnamedWnd : Window<UnnamedWnd> {};
struct ResourceWnd : Window<ResourceWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TPop"}; }
    ECanvasLayer CanvasLayer() const override { return ECanvasLayer::Popup; }
    // Added in the constructor, so the style is in place before Open reads it.
    ResourceWnd() { mWindowStyle = mWindowStyle + WindowStyle::ShowResources; }
};
struct QueuedWnd : Window<QueuedWnd> {
    static WindowTemplateAttribute WindowTemplate() { return {"TSubA"}; }
    int PopWndPriority() const override { return priority; }
    bool IsCutOff() const override { return cutOff; }
    // Plain members, so a test can change them on the instance before queueing it.
    int priority = 100;
    bool cutOff = false;
};
struct QueuedWnd2 : Window<QueuedWnd2> {
    static WindowTemplateAttribute WindowTemplate() { return {"TSubB"}; }
};
struct QueuedWnd3 : Window<QueuedWnd3> {
    static WindowTemplateAttribute WindowTemplate() { return {"TPop"}; }
};

// The smallest template a window can load in these tests: one object stretched over its parent,
// with anchors from 0 to 1 and no extra size.
std::string Tiny(const std::string& name) {
    return R"({"name":")" + name +
           R"(","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}]})";
}

class WindowTest : public UiFixture {
protected:
    void SetUp() override {
        // Filled before the base SetUp, so the templates are available to anything loaded from
        // then on.
        for (const char* n : {"TMain", "TSubA", "TSubB", "TPop", "TGuide"})
            extra.push_back({std::string("UI/Window/") + n, Tiny(n)});
        UiFixture::SetUp();
        g_log.clear();
    }
    // Runs one step of a sequence. Instance() gives a fresh window when none is open, so "hide" or
    // "close" on a closed window acts on one that was never opened and must log nothing.
    void Run(const std::string& op, const std::string& name) {
        auto act = [&](IWindow* w) {
            if (op == "open") w->Open();
            if (op == "close") w->Close();
            if (op == "hide") w->Hide();
            if (op == "show") w->Show();
        };
        if (name == "Main") act(MainWnd::Instance());
        if (name == "SubA") act(SubAWnd::Instance());
        if (name == "SubB") act(SubBWnd::Instance());
        if (name == "Pop") act(PopWnd::Instance());
        if (name == "Guide") act(GuideWnd::Instance());
    }
};

struct Sequence {
    const char* ops;      // "open SubA, close SubA"
    const char* expected; // hooks in order
};

std::string Joined() {
    std::string s;
    for (auto& l : g_log)
        s += (s.empty() ? "" : " ") + l;
    return s;
}

} // namespace

TEST_F(WindowTest, SequencesActivateAndDeactivateInOrder) {
    // Opening on top logs the new window's O, then D for the old one and A for the new. Closing
    // the active window logs C, D, then A for the next in line. A window opened below the active
    // one gets only its O, as SubA does under Pop, and closing an inactive one logs only C. Hiding
    // deactivates first and logs H last, even after the next window's A; showing logs S before A.
    const Sequence cases[] = {
        {"open SubA", "O:TSubA A:TSubA"},
        {"open SubA, open SubB", "O:TSubA A:TSubA O:TSubB D:TSubA A:TSubB"},
        {"open SubA, open SubB, close SubB",
         "O:TSubA A:TSubA O:TSubB D:TSubA A:TSubB C:TSubB D:TSubB A:TSubA"},
        {"open SubA, open Pop, close SubA", "O:TSubA A:TSubA O:TPop D:TSubA A:TPop C:TSubA"},
        {"open Pop, open SubA", "O:TPop A:TPop O:TSubA"},
        {"open Main, open SubA, close SubA",
         "O:TMain A:TMain O:TSubA D:TMain A:TSubA C:TSubA D:TSubA A:TMain"},
        {"open SubA, open Guide", "O:TSubA A:TSubA O:TGuide"},
        {"open SubA, open Guide, close SubA", "O:TSubA A:TSubA O:TGuide C:TSubA D:TSubA"},
        {"open SubA, hide SubA, show SubA", "O:TSubA A:TSubA D:TSubA H:TSubA S:TSubA A:TSubA"},
        {"open SubA, open SubB, open SubA", "O:TSubA A:TSubA O:TSubB D:TSubA A:TSubB D:TSubB A:TSubA"},
        {"open SubA, open SubB, hide SubB",
         "O:TSubA A:TSubA O:TSubB D:TSubA A:TSubB D:TSubB A:TSubA H:TSubB"},
        {"hide SubA, close SubA", ""},
        {"open SubA, close SubA, close SubA, hide SubA", "O:TSubA A:TSubA C:TSubA D:TSubA"},
    };
    for (const Sequence& c : cases) {
        // Closing the windows of the case before logs hooks as well, so the log is cleared only
        // after this and the frame that destroys their objects.
        WindowManager::CloseAll();
        Frame();
        g_log.clear();
        std::stringstream ops(c.ops);
        std::string step;
        // "open SubA, close SubA" splits into "open SubA" and " close SubA"; reading by words then
        // skips the leading blank.
        while (std::getline(ops, step, ',')) {
            std::stringstream words(step);
            std::string op, name;
            words >> op >> name;
            Run(op, name);
        }
        EXPECT_EQ(Joined(), c.expected) << c.ops;
    }
}

TEST_F(WindowTest, ClosingDeactivatesWhileTheObjectExistsAndDestroysItAtTheEndOfTheFrame) {
    SubAWnd::Instance()->Open();
    // A weak handle, which turns false when the object is destroyed and so shows the moment it
    // happens.
    engine::Ref<engine::GameObject> go(SubAWnd::Instance()->WndObject());
    ASSERT_TRUE(go);
    g_deactiveSawObject = false;
    SubAWnd::Instance()->Close();
    EXPECT_TRUE(g_deactiveSawObject);
    // The window stops existing for its callers at once, although its scene object lives until the
    // frame ends.
    EXPECT_FALSE(SubAWnd::Exist());
    EXPECT_TRUE(go) << "destroyed at the end of the frame, not at once";
    Frame();
    EXPECT_FALSE(go);
}

TEST_F(WindowTest, CancelCloseKeepsTheWindowOpenAndListed) {
    StubbornWnd* w = StubbornWnd::Instance();
    w->Open();
    w->Close();
    EXPECT_TRUE(StubbornWnd::Exist());
    EXPECT_EQ(WindowManager::GetWindow<StubbornWnd>(), w);
    EXPECT_EQ(WindowManager::ActiveWindow(), w);
    // A close that had gone through would destroy the object at the end of this frame, so the
    // check after it needs the frame.
    Frame();
    EXPECT_NE(w->WndObject(), nullptr);
}

TEST_F(WindowTest, InstancesAreNeverReusedOnceClosedOrNeverOpened) {
    // Serial numbers tell the instances apart; an address could be used again after a window is
    // deleted.
    const uint64_t a = SubAWnd::Instance()->Serial();
    const uint64_t b = SubAWnd::Instance()->Serial();
    EXPECT_NE(a, b) << "a window that was never opened is not handed out twice";
    EXPECT_FALSE(SubAWnd::Exist());

    SubAWnd::Instance()->Open();
    const uint64_t open = SubAWnd::Instance()->Serial();
    EXPECT_EQ(SubAWnd::Instance()->Serial(), open) << "an open window is the same object";
    SubAWnd::Instance()->Close();
    // Closing ends the instance, so the next call makes a new one with a new number.
    EXPECT_NE(SubAWnd::Instance()->Serial(), open);

    SubAWnd::Instance()->Open();
    EXPECT_EQ(root->SafeLayer(ECanvasLayer::SubWindow)->GetTransform().ChildCount(), 2u)
        << "the old object goes at the end of the frame";
    Frame();
    EXPECT_EQ(root->SafeLayer(ECanvasLayer::SubWindow)->GetTransform().ChildCount(), 1u);
}

TEST_F(WindowTest, OpeningAnOpenWindowBringsItToTheTopWithoutACopy) {
    SubAWnd::Instance()->Open();
    SubBWnd::Instance()->Open();
    engine::GameObject* a = SubAWnd::Instance()->WndObject();
    SubAWnd::Instance()->Open();
    auto& layer = root->SafeLayer(ECanvasLayer::SubWindow)->GetTransform();
    EXPECT_EQ(layer.ChildCount(), 2u);
    // The last child is drawn on top. SubA was child 0 and must now be child 1, as the same object
    // and not a copy.
    EXPECT_EQ(layer.GetChild(1)->GetGameObject(), a);
    EXPECT_EQ(WindowManager::ActiveWindow(), SubAWnd::Instance());
}

TEST_F(WindowTest, FirstShowKeyIsClearedByTheFirstActivation) {
    // The key is built from the class name SubAWnd, not from the template name TSubA.
    EXPECT_FALSE(engine::Prefs().HasKey("show_SubAWnd_first"));
    EXPECT_EQ(SubAWnd::Instance()->IsFirstShow(), 1);
    SubAWnd::Instance()->Open();
    // Reads with a default of 1, so a result of 0 proves that the key was written.
    EXPECT_EQ(engine::Prefs().GetInt("show_SubAWnd_first", 1), 0);
    SubAWnd::Instance()->Close();
    // Closing discarded the old window, so this asks a new instance, which can know the answer
    // only from the stored preference.
    EXPECT_EQ(SubAWnd::Instance()->IsFirstShow(), 0) << "it survives the window object";
    // A window that opens below the active one is not shown yet.
    PopWnd::Instance()->Open();
    // Pop is on a higher layer and stays active, so SubB opens without being activated and its
    // first show is still to come.
    SubBWnd::Instance()->Open();
    EXPECT_EQ(SubBWnd::Instance()->IsFirstShow(), 1);
}

TEST_F(WindowTest, MissingTemplateOrNameLogsAndDoesNotOpen) {
    engine::LogCapture log;
    MissingWnd::Instance()->Open();
    EXPECT_FALSE(MissingWnd::Exist());
    EXPECT_TRUE(log.Contains("UI/Window/NoSuchWindow is missing"));
    UnnamedWnd::Instance()->Open();
    EXPECT_FALSE(UnnamedWnd::Exist());
    EXPECT_TRUE(log.Contains("Window must set WindowTemplateAttribute for get templatee name: UnnamedWnd"));
    // A window that failed to open must not stay in the manager's list.
    EXPECT_TRUE(WindowManager::AllWindows().empty());
}

TEST_F(WindowTest, OpenWndShowsAnExistingWindowAndOpensOtherwise) {
    int done = 0;
    GlobalFunc::OpenWnd<SubAWnd>([&] { ++done; });
    EXPECT_TRUE(SubAWnd::Exist());
    SubAWnd::Instance()->Hide();
    // Cleared after hiding, so the log holds only the second call: S and A without an O, meaning
    // the window was shown and not opened again. The callback runs on both paths, hence the count
    // of 2.
    g_log.clear();
    GlobalFunc::OpenWnd<SubAWnd>([&] { ++done; });
    EXPECT_EQ(Joined(), "S:TSubA A:TSubA");
    EXPECT_EQ(done, 2);
}

TEST_F(WindowTest, ShowResourcesLiftsTheCommonLayerAboveTheWindow) {
    root->CreateCommonComponent();
    ResourceWnd::Instance()->Open();
    EXPECT_EQ(root->LayerSortOrder(ECanvasLayer::Common), root->LayerSortOrder(ECanvasLayer::Popup) + 1);
}

TEST_F(WindowTest, SortingIsATotalOrder) {
    SubAWnd::Instance()->Open();
    SubBWnd::Instance()->Open();
    PopWnd::Instance()->Open();
    // Never opened, so it has no scene object to be ordered by and must come after those that have
    // one.
    IWindow* never = MainWnd::Instance(); // no scene object
    const IWindow* all[] = {SubAWnd::Instance(), SubBWnd::Instance(), PopWnd::Instance(), never};
    for (const IWindow* a : all)
        for (const IWindow* b : all) {
            // Swapping the arguments must flip the sign for all 16 pairs, including a window with
            // itself, where the result has to be 0. A comparison that broke this could not be used
            // for sorting.
            EXPECT_EQ(WindowManager::Compare(a, b), -WindowManager::Compare(b, a));
            if (a == b) {
                EXPECT_EQ(WindowManager::Compare(a, b), 0);
            }
        }
    // Within one layer the window opened earlier sorts first; across layers Popup sorts after
    // SubWindow.
    EXPECT_LT(WindowManager::Compare(SubAWnd::Instance(), SubBWnd::Instance()), 0);
    EXPECT_LT(WindowManager::Compare(SubBWnd::Instance(), PopWnd::Instance()), 0);
    EXPECT_GT(WindowManager::Compare(never, PopWnd::Instance()), 0) << "windows without objects sort last";
}

TEST_F(WindowTest, PopQueueAddsEachWindowOnceAndOpensInPriorityOrder) {
    QueuedWnd* q = QueuedWnd::Instance();
    // Set before the window is queued. It is added after q2 and still has to come out first.
    q->priority = 50;
    QueuedWnd2* q2 = QueuedWnd2::Instance();
    int opened = 0;
    WindowManager::AddPopWnd(q2, PopListType::songlistWnd);
    WindowManager::AddPopWnd(q, PopListType::songlistWnd, engine::Action([&] { ++opened; }));
    // The second add of the same window is ignored, so the queue holds two and the action given
    // with the first add still runs, once.
    WindowManager::AddPopWnd(q, PopListType::songlistWnd);
    ASSERT_EQ(WindowManager::PopQueue(PopListType::songlistWnd).size(), 2u);
    EXPECT_EQ(WindowManager::PopQueue(PopListType::songlistWnd)[0], q) << "lower priority value first";

    // Each call opens the first window, takes it off the queue and returns it. After q and q2 the
    // queue is empty and the result is null, as it is for a queue that was never filled.
    EXPECT_EQ(WindowManager::GetPopWnd(PopListType::songlistWnd), q);
    EXPECT_TRUE(QueuedWnd::Exist());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(WindowManager::GetPopWnd(PopListType::songlistWnd), q2);
    EXPECT_EQ(WindowManager::GetPopWnd(PopListType::songlistWnd), nullptr);
    EXPECT_EQ(WindowManager::GetPopWnd(PopListType::settlementWnd), nullptr);
}

TEST_F(WindowTest, ReadyWindowsGoBackOnceAndOnlyToTheirOwnQueue) {
    QueuedWnd* q = QueuedWnd::Instance();
    QueuedWnd2* q2 = QueuedWnd2::Instance();
    QueuedWnd3* q3 = QueuedWnd3::Instance();
    for (IWindow* w : std::initializer_list<IWindow*>{q, q2, q3})
        WindowManager::AddPopWnd(w, PopListType::songlistWnd);
    // The same three windows go into both queues, so a mix-up between the two would show in the
    // sizes checked below.
    WindowManager::AddPopWnd(q, PopListType::settlementWnd);
    WindowManager::AddPopWnd(q2, PopListType::settlementWnd);
    WindowManager::AddPopWnd(q3, PopListType::settlementWnd);
    // The third of each queue is also ready; processing again must not list it twice.
    WindowManager::AddPopWnd(q3, PopListType::songlistWnd);
    EXPECT_EQ(WindowManager::ReadyQueue(PopListType::songlistWnd).size(), 1u);

    // All three are still in the normal queue, so moving the ready one back must leave the size at
    // 3, not 4.
    WindowManager::ReadyPopWndToNormal(PopListType::songlistWnd);
    EXPECT_EQ(WindowManager::PopQueue(PopListType::songlistWnd).size(), 3u) << "not put back a second time";
    EXPECT_EQ(WindowManager::ReadyQueue(PopListType::settlementWnd).size(), 1u)
        << "the other queue keeps its own";
}

TEST_F(WindowTest, CloseAllVariantsKeepTheNamedWindows) {
    SubAWnd::Instance()->Open();
    SubBWnd::Instance()->Open();
    PopWnd::Instance()->Open();
    // Keeps windows by pointer, while the template form further down keeps them by type.
    WindowManager::CloseAll(std::vector<IWindow*>{SubBWnd::Instance()});
    EXPECT_FALSE(SubAWnd::Exist());
    EXPECT_TRUE(SubBWnd::Exist());
    EXPECT_FALSE(PopWnd::Exist());
    ASSERT_EQ(WindowManager::AllWindows().size(), 1u);
    PopWnd::Instance()->Open();
    g_log.clear();
    WindowManager::CloseAll<SubBWnd>();
    EXPECT_FALSE(PopWnd::Exist());
    // SubB is activated twice: first as the next in line when Pop closes, then once more as the
    // kept window.
    EXPECT_EQ(Joined(), "C:TPop D:TPop A:TSubB A:TSubB") << "the kept window is told Active again";
}

TEST_F(WindowTest, CustomAnimationsPlayOnTheWindowObjectAndTheTimeOutQuitEndsTheApp) {
    SubAWnd::Instance()->Open();
    engine::GameObject* go = SubAWnd::Instance()->WndObject();
    auto* anim = go->AddComponent<engine::Animator>();
    // Idle comes first in the list and is the state an empty name falls back to. Pulse is played
    // first so that the return to Idle is a visible change.
    ASSERT_TRUE(anim->LoadController(R"({"states": [{"name": "Idle"}, {"name": "Pulse"}]})"));
    SubAWnd::Instance()->PlayCustomAnim("Pulse");
    EXPECT_EQ(anim->CurrentState(), "Pulse");
    SubAWnd::Instance()->PlayCustomAnim("");
    EXPECT_EQ(anim->CurrentState(), "Idle") << "an empty name plays the default";
    // Checked before the click as well, so the quit request can only come from the handler.
    EXPECT_FALSE(world->QuitRequested());
    SubAWnd::Instance()->OnClickedTimeOutQuit(go);
    EXPECT_TRUE(world->QuitRequested());
}
