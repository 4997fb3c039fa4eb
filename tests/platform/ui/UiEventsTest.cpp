/*
 * Drives the UI event system with fed pointer input and scripted clicks, and checks raycasts,
 * selection, button tints, click listeners and click bindings from scene data. The main fixture
 * registers the binding's target type, loads events.json and hangs a counting listener on each
 * listed button, so a test presses, releases and reads the counts. Press and release are judged
 * separately: the press decides which element is held and selected, the release whether that
 * element is clicked. Binding errors are tested apart, on a bare engine, since they must already
 * surface while the scene data is being built.
 */
#include "platform/ui/UiEvents.h"

#include <gtest/gtest.h>

#include <map>

#include "UiTestSupport.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiImage.h"

namespace eng {
namespace {

using test::componentAt;
using test::pressAt;
using test::releaseAt;

// The target of the fixture's scene-file click binding.
class ClickTarget : public Component {
  public:
    void hit(const std::string& arg) { calls.push_back(arg); }
    // Together with pick(), this exists for its parameter type: the bad-binding cases offer it
    // numbers that a float or an int cannot hold.
    void weigh(float) {}
    void pick(int) {}
    std::vector<std::string> calls;
};

// Records, during its own frame step, what the event system had decided in that frame.
class SelectionProbe : public Component {
  public:
    void onFrame() override {
        // Overwrites the value only in frames where the pointer is down, so a test can still read
        // it after the press.
        if (engine().input().pointerDown()) selectedAtPress = UiEvents::of(engine()).selected();
    }
    UiSelectable* selectedAtPress = nullptr;
};

const char* kButtons[] = {"Back", "Front", "Locked", "Ghost", "Hidden", "Bound"};

class UiEventsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        e = test::makeUiEngine();
        // Registration has to come before the scene is loaded, because the click binding in the
        // file refers to this type and method by name.
        e->registry().add<ClickTarget>("ClickTarget").method("hit", &ClickTarget::hit);
        e->scenes().loadFileNow(test::uiScene("events.json"));
        for (const char* name : kButtons) {
            Object* o = e->find(std::string("/Canvas/") + name);
            // The fallback searches the first root, so it relies on the canvas being the first
            // root object of the scene.
            if (!o) o = e->roots().front()->findChild(name);  // inactive ones
            // Capturing the pointer by value is enough, as the names are string literals that live
            // as long as the program.
            o->get<UiButton>()->addClickListener([this, name] { ++clicks[name]; });
        }
    }
    UiEvents& events() { return UiEvents::of(*e); }
    UiButton& button(const char* name) {
        return componentAt<UiButton>(*e, (std::string("/Canvas/") + name).c_str());
    }
    std::unique_ptr<Engine> e;
    // Reading a name that was never clicked inserts it with 0, so tests can compare counts without
    // looking the key up first.
    std::map<std::string, int> clicks;
};

struct ClickCase {
    const char* name;
    glm::vec2 press, release;
    const char* clicked;  // nullptr: no button gets a click
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

// Back covers x 100..500, y 100..300; Front (drawn later, with a label child) 300..700, 150..350.
const ClickCase kClickCases[] = {
    {"OnBackAlone", {150, 120}, {160, 130}, "Back"},
    {"OverlapGoesToTopmostOnly", {400, 200}, {400, 200}, "Front"},
    {"ReleaseOnAnotherElement", {150, 120}, {650, 330}, nullptr},
    {"PressElsewhereReleaseOnButton", {900, 900}, {650, 330}, nullptr},
    {"ReleaseOnEmptySpace", {650, 330}, {900, 900}, nullptr},
    {"NotClickable", {200, 1050}, {200, 1050}, nullptr},
    {"ImageNotARaycastTarget", {200, 1600}, {200, 1600}, nullptr},
    {"InactiveButton", {700, 1600}, {700, 1600}, nullptr},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UiClicks : public UiEventsScene, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(UiClicks, AClickIsAPressAndReleaseOnTheSameClickableElement) {
    const ClickCase& c = GetParam();
    pressAt(*e, c.press);
    releaseAt(*e, c.release);
    // Checks all the buttons, so a click that also reaches a second one fails too. The null test
    // comes first because building a std::string from nullptr is undefined.
    for (const char* name : kButtons)
        EXPECT_EQ(clicks[name], c.clicked && std::string(c.clicked) == name ? 1 : 0) << name;
}

// Case names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UiClicks, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiEventsScene, APressGoesWhereItBeganThoughItsFirstMovesCameInTheSameFrame) {
    // From Back onto Front within one frame: Front was never pressed, so no click.
    e->input().feedPointerDown({150, 120});
    e->input().feedPointerMove({650, 330});
    // Both feeds reach the same frame, so by then the pointer already rests over Front. The press
    // still has to be resolved at its own position, (150, 120), not at the latest one.
    e->runFrame();
    releaseAt(*e, {650, 330});
    EXPECT_EQ(clicks["Front"], 0);
    EXPECT_EQ(clicks["Back"], 0);
    // Off Back within the press's frame and back onto it: Back holds the press and is clicked.
    e->input().feedPointerDown({150, 120});
    e->input().feedPointerMove({900, 900});
    e->runFrame();
    releaseAt(*e, {160, 130});
    EXPECT_EQ(clicks["Back"], 1);
}

TEST_F(UiEventsScene, RaycastListsTargetsTopmostFirst) {
    auto hits = events().raycast({400, 200});
    std::vector<std::string> names;
    for (const UiHit& h : hits)
        names.push_back(h.element->object().name());
    // The point lies in both buttons, and Caption is the label child of Front, so it is drawn over
    // its parent and comes first.
    EXPECT_EQ(names, (std::vector<std::string>{"Caption", "Front", "Back"}));
    EXPECT_TRUE(events().raycast({200, 1600}).empty()) << "not a raycast target";
    EXPECT_TRUE(events().raycast({900, 900}).empty());
}

// The panel at (700, 1100) counts as UI although it is not selectable; an image that is no raycast
// target does not.
TEST_F(UiEventsScene, PointerOverUiFollowsThePointer) {
    struct {
        glm::vec2 at;
        bool over;
    } cases[] = {
        {{700, 1100}, true}, {{900, 900}, false}, {{200, 1600}, false}, {{150, 120}, true}};
    for (const auto& c : cases) {
        test::moveTo(*e, c.at);
        EXPECT_EQ(events().pointerOverUi(), c.over) << c.at.x << "," << c.at.y;
    }
}

TEST_F(UiEventsScene, PressSetsAndClearsTheSelectedElement) {
    struct {
        const char* what;
        glm::vec2 at;
        const char* selected;
    } steps[] = {
        {"press a button", {150, 120}, "Back"},
        {"press empty space", {900, 900}, nullptr},
        {"press the label on Front", {500, 320}, "Front"},
        {"press a panel that is no selectable", {700, 1100}, nullptr},
        {"press a button again", {150, 120}, "Back"},
        {"press a button that is not clickable", {200, 1050}, nullptr},
    };
    // The steps build on each other: each one that expects no selection follows one that selected
    // a button, so it proves that the old selection was cleared. The label step shows that a hit
    // on a child selects the button above it.
    for (const auto& s : steps) {
        pressAt(*e, s.at);
        releaseAt(*e, s.at);
        UiSelectable* want = s.selected ? &button(s.selected) : nullptr;
        EXPECT_EQ(events().selected(), want) << s.what;
    }
}

TEST_F(UiEventsScene, SelectionIsDecidedBeforeComponentsRun) {
    auto& probe = e->createObject("Probe").add<SelectionProbe>();
    e->runFrame();
    pressAt(*e, {150, 120});
    EXPECT_EQ(probe.selectedAtPress, &button("Back"));
    releaseAt(*e, {150, 120});
    // The probe still holds Back from the first press, so a null here means this press was seen
    // with the selection already cleared.
    pressAt(*e, {900, 900});
    EXPECT_EQ(probe.selectedAtPress, nullptr);
}

TEST_F(UiEventsScene, ClickabilityGatesClicksAndTints) {
    UiButton& locked = button("Locked");
    UiElement& look = *locked.graphic();
    EXPECT_EQ(look.tint(), locked.disabledTint);
    pressAt(*e, {200, 1050});
    releaseAt(*e, {200, 1050});
    EXPECT_EQ(clicks["Locked"], 0);

    // Takes effect at once: the tint is compared without running a frame in between.
    locked.setClickable(true);
    EXPECT_EQ(look.tint(), locked.normalTint);
    pressAt(*e, {200, 1050});
    EXPECT_EQ(look.tint(), locked.pressedTint);
    test::moveTo(*e, {900, 900});
    EXPECT_EQ(look.tint(), locked.normalTint) << "pressed look only while over it";
    // Leaving the button drops the pressed look but not the press itself, so coming back before
    // the release still clicks.
    releaseAt(*e, {200, 1050});
    EXPECT_EQ(clicks["Locked"], 1);
    EXPECT_EQ(look.color, Color::white()) << "tints never touch the colour";

    // Made unclickable while held down: the release does not click.
    pressAt(*e, {200, 1050});
    // Clickability counts at the release as well as at the press, hence the count stays at 1.
    locked.setClickable(false);
    releaseAt(*e, {200, 1050});
    EXPECT_EQ(clicks["Locked"], 1);
}

TEST(UiSelectableLook, UnclickableTintGoesToTheTargetGraphicOnly) {
    auto e = test::makeUiEngine();
    // The button's target graphic is a child from the same entry, so the path must resolve to an
    // object made in this very build. The image beside the button has to stay untinted.
    nlohmann::json entry = {
        {"name", "Button"},
        {"components",
         {{{"type", "UiImage"}},
          {{"type", "UiButton"}, {"clickable", false}, {"targetGraphic", "/Button/Icon"}}}},
        {"children", {{{"name", "Icon"}, {"components", {{{"type", "UiImage"}}}}}}}};
    Object& o = e->scenes().buildHeld(entry, nullptr, "inline.json");
    e->activate(o);
    auto& button = *o.get<UiButton>();
    EXPECT_EQ(o.get<UiImage>()->tint(), Color::white());
    EXPECT_EQ(o.findChild("Icon")->get<UiImage>()->tint(), button.disabledTint);
}

TEST_F(UiEventsScene, ScriptClickPressesAndReleasesAtTheCentre) {
    events().click("/Canvas/Front");
    // The scripted click is played out by the frame: one frame covers both press and release. The
    // pointer ends at the middle of Front, (300 + 700) / 2 = 500 and (150 + 350) / 2 = 250.
    e->runFrame();
    EXPECT_EQ(clicks["Front"], 1);
    EXPECT_EQ(events().selected(), &button("Front"));
    EXPECT_EQ(e->input().pointerPosition(), glm::vec2(500, 250));

    try {
        events().click("/Canvas/Nowhere");
        FAIL() << "expected an error";
    } catch (const MissingObjectError& err) {
        EXPECT_NE(std::string(err.what()).find("/Canvas/Nowhere"), std::string::npos);
    }
    // An inactive button gives the same error as a missing one, thrown by click() itself and not
    // by a later frame.
    EXPECT_THROW(events().click("/Canvas/Hidden"), MissingObjectError) << "inactive";
}

TEST_F(UiEventsScene, SceneBindingsCallRegisteredMethodsAndSurviveListenerRemoval) {
    auto& target = componentAt<ClickTarget>(*e, "/Receiver");
    events().click("/Canvas/Bound");
    e->runFrame();
    EXPECT_EQ(target.calls, std::vector<std::string>{"seven"});
    EXPECT_EQ(clicks["Bound"], 1);

    // Removes only listeners added from code: the second click raises the binding's calls to 2
    // while the fixture's counter stays at 1.
    button("Bound").removeAllClickListeners();
    events().click("/Canvas/Bound");
    e->runFrame();
    EXPECT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(clicks["Bound"], 1);
}

TEST_F(UiEventsScene, ThrowingListenerIsLoggedAndOthersStillRun) {
    int after = 0;
    // Added between the fixture's counter and the one below, so there is a listener on either side
    // of the throw, and both must still run.
    button("Back").addClickListener([] { throw std::runtime_error("boom"); });
    button("Back").addClickListener([&] { ++after; });
    pressAt(*e, {150, 120});
    releaseAt(*e, {150, 120});
    EXPECT_EQ(after, 1);
    EXPECT_EQ(clicks["Back"], 1);
}

TEST_F(UiEventsScene, DestroyedSelectionReadsEmpty) {
    pressAt(*e, {150, 120});
    releaseAt(*e, {150, 120});
    ASSERT_EQ(events().selected(), &button("Back"));
    e->destroyNow(*e->find("/Canvas/Back"));
    // Read before any further frame, so the destroyed button must be forgotten straight away. The
    // frame that follows must also cope with the selection being gone.
    EXPECT_EQ(events().selected(), nullptr);
    e->runFrame();
}

struct BadBinding {
    const char* name;
    nlohmann::json binding;
    // Part of the error text that must appear; the rest of the wording is free to change.
    const char* message;
};

void PrintTo(const BadBinding& c, std::ostream* os) {
    *os << c.name;
}

// Each entry is a correct binding with one thing wrong, so the message can be tied to a single
// field. The numeric cases sit clearly outside their types: 1e300 is far above the largest float,
// about 3.4e38, and 4294967296 is 2^32, where a 32-bit int ends at 2147483647.
const BadBinding kBadBindings[] = {
    {"UnknownType",
     {{"target", "/Receiver"}, {"component", "Nope"}, {"method", "hit"}},
     "unknown component type \"Nope\""},
    {"UnknownMethod",
     {{"target", "/Receiver"}, {"component", "ClickTarget"}, {"method", "miss"}},
     "has no method \"miss\""},
    {"WrongArgument",
     {{"target", "/Receiver"}, {"component", "ClickTarget"}, {"method", "hit"}, {"argument", 3}},
     "cannot take the argument 3"},
    // Numbers the parameter cannot hold (converting them would be undefined).
    {"FloatBeyondItsType",
     {{"target", "/Receiver"},
      {"component", "ClickTarget"},
      {"method", "weigh"},
      {"argument", 1e300}},
     "within range"},
    {"WholeNumberBeyondItsType",
     {{"target", "/Receiver"},
      {"component", "ClickTarget"},
      {"method", "pick"},
      {"argument", 4294967296LL}},
     "out of range"},
    {"MissingTarget",
     {{"target", "/Nobody"}, {"component", "ClickTarget"}, {"method", "hit"}},
     "no object at path \"/Nobody\""},
    {"TargetLacksComponent",
     {{"target", "/Panel"}, {"component", "ClickTarget"}, {"method", "hit"}},
     "has no ClickTarget"},
    {"NoMethodKey",
     {{"target", "/Receiver"}, {"component", "ClickTarget"}},
     "needs a text \"method\""},
};

class UiBadBindings : public ::testing::TestWithParam<BadBinding> {};

TEST_P(UiBadBindings, NameTheFileAndTheField) {
    auto e = test::makeUiEngine();
    e->registry()
        .add<ClickTarget>("ClickTarget")
        .method("hit", &ClickTarget::hit)
        .method("weigh", &ClickTarget::weigh)
        .method("pick", &ClickTarget::pick);
    e->createObject("Receiver").add<ClickTarget>();
    // Exists but carries no ClickTarget, which keeps a target lacking the component apart from a
    // target that is absent.
    e->createObject("Panel");
    // json::array() makes the single binding a list explicitly; bare braces around one json value
    // may be taken as a copy of it.
    nlohmann::json entry = {
        {"name", "Button"},
        {"components",
         {{{"type", "UiButton"}, {"bindings", nlohmann::json::array({GetParam().binding})}}}}};
    try {
        // The error must come from the build itself, with no activation and no click needed. The
        // name given here is the one the message has to repeat.
        e->scenes().buildHeld(entry, nullptr, "menu.json");
        FAIL() << "expected a data error";
    } catch (const DataError& err) {
        std::string what = err.what();
        EXPECT_NE(what.find("menu.json"), std::string::npos) << what;
        // The index is 0 because the entry holds just this one binding.
        EXPECT_NE(what.find("UiButton.bindings[0]"), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UiBadBindings, ::testing::ValuesIn(kBadBindings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng
