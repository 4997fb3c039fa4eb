/*
 * Runs the privacy-document panels, built from the game's own template, through real button
 * clicks. A click in the list panel loads a text file from the assets folder, puts it in the text
 * panel and swaps the two panels; closing clears the text, resets the scrollbar and swaps back.
 * The fixture's build() must come first, as the other helpers go through the module it stores.
 * Tests that need positions or scrolling also call render(), because the text is measured only
 * with a renderer connected.
 */
#include "ads/ExtraInfoModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderService.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiScrollbar.h"
#include "support/QuietEngine.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so line endings are kept and can be compared byte for byte. A file that
// cannot be opened gives an empty string and no error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes two levels up and then into assets: with test assets at root/tests/assets the result is
// root/assets.
const fs::path kGameAssets = fs::path(BRIMFUL_TEST_ASSETS).parent_path().parent_path() / "assets";

// Needs both the error level and the whole text to match, so it is stricter than log().contains().
bool loggedError(eng::Engine& e, const std::string& text) {
    for (const auto& l : e.log().entries())
        if (l.level == eng::LogLevel::Error && l.text == text) return true;
    return false;
}

class ExtraInfoModuleTest : public ::testing::Test {
  protected:
    /// An engine on the given assets folder (default: the game's) with the module built from
    /// the game's template.
    void build(const fs::path& assets = {}) {
        engine = test::quietEngine({.assetsDir = assets, .types = registerGameTypes});
        // Read from the game's templates whatever the assets folder, so a stripped folder
        // still gets the real panels.
        nlohmann::json tpl =
            nlohmann::json::parse(readFile(kGameAssets / "templates" / "ExtraInfoModule.json"));
        // Built in a held state and only then activated, so the whole tree exists before the
        // module starts.
        eng::Object& o = engine->scenes().buildHeld(tpl["object"], nullptr, "ExtraInfoModule");
        engine->activate(o);
        engine->runFrame();
        module = o.get<ExtraInfoModule>();
        // The module must have registered itself. A failed ASSERT here leaves only build(), not
        // the test that called it.
        ASSERT_EQ(ExtraInfoModule::Instance(), module);
    }
    eng::Object& listPanel() { return *module->object().findChild("ExtraInfoPanel"); }
    eng::Object& textPanel() { return *module->object().findChild("ShowInfoPanel"); }
    void click(const std::string& path) {
        module->object().findChild(path)->get<eng::UiButton>()->invokeClick();
    }
    // A reference to the live text and not a copy: its content changes with the next open or
    // close.
    const std::string& shown() { return module->txtContent->text; }
    /// Draws through a headless renderer, so that the text is measured as on screen.
    void render() {
        auto& r = eng::RenderService::install(*engine, eng::RenderMode::Headless);
        eng::UiEvents::of(*engine).connect(r);
    }
    eng::UiScrollView& view() {
        return *module->txtContent->object().getInParent<eng::UiScrollView>();
    }
    // The box is in screen coordinates with y growing upwards, so min.y is the bottom edge and
    // max.y the top.
    eng::UiBox box(const eng::Object& o) {
        return eng::UiEvents::of(*engine).screenBox(*o.get<eng::UiRect>());
    }

    std::unique_ptr<eng::Engine> engine;
    ExtraInfoModule* module = nullptr;
};

TEST_F(ExtraInfoModuleTest, EachButtonShowsItsOwnDocumentAndClosingResetsThePanel) {
    build();
    struct {
        const char* button;
        const char* file;
    } cases[] = {
        {"btnPermissionList", "权限清单.txt"},
        {"btnPersonalInfo", "个人信息收集.txt"},
        {"btnInfoList", "第三方共享个人信息清单.txt"},
    };
    module->ShowExtraInfoPanel();
    ASSERT_TRUE(listPanel().activeSelf());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        click(std::string("ExtraInfoPanel/") + c.button);
        const std::string doc = readFile(kGameAssets / "resources" / "隐私政策清单文本" / c.file);
        // readFile gives "" for a missing file, and an empty panel would then count as a match, so
        // this has to be ruled out first.
        ASSERT_FALSE(doc.empty());
        EXPECT_EQ(shown(), doc);
        EXPECT_FALSE(listPanel().activeSelf());
        EXPECT_TRUE(textPanel().activeSelf());

        // Scrolled somewhere, then closed with the panel's own button.
        module->sbContentScrollbar->setValue(0.3f);
        module->sbContentScrollbar->setSize(0.4f);
        click("ShowInfoPanel/btnClose");
        EXPECT_EQ(module->sbContentScrollbar->value(), 1.0f);
        EXPECT_EQ(module->sbContentScrollbar->size(), 1.0f);
        EXPECT_EQ(shown(), "");
        EXPECT_TRUE(listPanel().activeSelf());
        EXPECT_FALSE(textPanel().activeSelf());
    }
    EXPECT_FALSE(engine->log().contains("未找到文本"));

    // Closing the list leaves both panels hidden, whereas closing a document leads back to the
    // list.
    click("ExtraInfoPanel/btnClose");
    EXPECT_FALSE(listPanel().activeSelf());
    EXPECT_FALSE(textPanel().activeSelf());
}

TEST_F(ExtraInfoModuleTest, LongDocumentScrollsAndEachDocumentOpensAtTheTop) {
    // The permission list four times over in a copy of the documents folder.
    const fs::path assets = fs::temp_directory_path() / "brimful-extrainfo-long";
    const fs::path docs = assets / "resources" / "隐私政策清单文本";
    fs::create_directories(docs);
    const fs::path real = kGameAssets / "resources" / "隐私政策清单文本";
    std::string longDoc;
    // Repeating a real document gives a text far longer than the viewport without a separate test
    // file.
    for (int i = 0; i < 4; ++i)
        longDoc += readFile(real / "权限清单.txt");
    std::ofstream(docs / "权限清单.txt", std::ios::binary) << longDoc;
    // The module reads from this folder alone once it is passed to build(), so the other documents
    // must be here too.
    for (const char* f : {"个人信息收集.txt", "第三方共享个人信息清单.txt"})
        fs::copy_file(real / f, docs / f, fs::copy_options::overwrite_existing);
    build(assets);
    render();
    eng::UiScrollbar& bar = *module->sbContentScrollbar;
    eng::Object& viewport = view().object();
    module->ShowExtraInfoPanel();
    click("ExtraInfoPanel/btnPermissionList");
    engine->runFrame();
    ASSERT_EQ(shown(), longDoc);
    // More than one further viewport of text has to lie below the visible part, otherwise the
    // scrolling checks would prove little.
    ASSERT_GT(view().maxOffset(), view().viewportHeight());
    EXPECT_EQ(view().offset(), 0.0f);
    EXPECT_EQ(bar.value(), 1.0f);
    // The handle shows the visible share of the text: a viewport of 500 over a content of 2000
    // gives 0.25.
    EXPECT_NEAR(bar.size(), view().viewportHeight() / view().contentHeight(), 1e-4f);

    // A drag up moves the text up; the wheel then takes it to its last line.
    const glm::vec2 mid = box(viewport).centre();
    // Each pointer step gets a frame of its own, so that press, move and release are handled one
    // after the other.
    engine->input().feedPointerDown(mid);
    engine->runFrame();
    engine->input().feedPointerMove(mid + glm::vec2(0, 200));
    engine->runFrame();
    engine->input().feedPointerUp();
    engine->runFrame();
    // Screen pixels per UI unit. The drag is fed in pixels but the offset counts units: at 2
    // pixels per unit, a drag of 200 scrolls by 100.
    const float ppu = box(viewport).height() / view().viewportHeight();
    EXPECT_NEAR(view().offset(), 200.0f / ppu, 0.01f);
    // The bar runs against the scroll fraction: 1 at the top of the text, 0 at its end.
    EXPECT_NEAR(bar.value(), 1.0f - view().fraction(), 1e-4f);
    EXPECT_LT(bar.value(), 1.0f);
    engine->input().feedPointerMove(mid);
    // Far more than the text needs, so the offset has to stop at the end and the bar lands on
    // exactly 0.
    engine->input().feedWheel(-100.0f);
    engine->runFrame();
    EXPECT_EQ(bar.value(), 0.0f);
    // At the end of the scroll the bottom edge of the text meets the bottom edge of the viewport;
    // half a pixel is allowed for rounding.
    EXPECT_NEAR(box(module->txtContent->object()).min.y, box(viewport).min.y, 0.5f);

    // Back to the list and into the next document: it starts at its top.
    click("ShowInfoPanel/btnClose");
    click("ExtraInfoPanel/btnInfoList");
    engine->runFrame();
    EXPECT_EQ(view().offset(), 0.0f);
    EXPECT_EQ(bar.value(), 1.0f);
    // The top edges meet now. The offset from the long document must not carry over into the next
    // one.
    EXPECT_NEAR(box(module->txtContent->object()).max.y, box(viewport).max.y, 0.5f);
    fs::remove_all(assets);
}

TEST_F(ExtraInfoModuleTest, UnknownButtonNameLogsAndShowsWhatTheTextHeld) {
    build();
    module->ShowExtraInfoPanel();
    module->SetContentString("旧的内容");
    // Called directly, since no button in the template has this name. The panels still swap, and
    // the text is left untouched.
    module->OpenShowInfoPanel("btnSomethingElse");
    EXPECT_TRUE(loggedError(*engine, "未找到文本"));
    EXPECT_EQ(shown(), "旧的内容");
    EXPECT_FALSE(listPanel().activeSelf());
    EXPECT_TRUE(textPanel().activeSelf());

    // After a close the text is empty, so the same mistake shows an empty panel.
    module->CloseShowInfoPanel();
    module->OpenShowInfoPanel("btnSomethingElse");
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(textPanel().activeSelf());
}

TEST_F(ExtraInfoModuleTest, MissingDocumentLogsAndOpensTheTextPanelEmpty) {
    build(BRIMFUL_TEST_ASSETS);  // no privacy documents in the test assets
    module->ShowExtraInfoPanel();
    // Old text is put in first to show the difference from an unknown name: there the old text
    // stays, while a missing file replaces it with an empty one.
    module->SetContentString("上一份文档");
    click("ExtraInfoPanel/btnPersonalInfo");
    EXPECT_TRUE(loggedError(*engine, "未找到文本"));
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(listPanel().activeSelf());
    EXPECT_TRUE(textPanel().activeSelf());
}

TEST_F(ExtraInfoModuleTest, ModuleInALaterSceneRemovesItsWholeObjectAndTheFirstKeepsWorking) {
    build();
    // Counts roots by name, so a leftover object is found even if its module component is gone.
    auto modules = [&] {
        int n = 0;
        for (eng::Object* root : engine->roots())
            n += root->name() == "ExtraInfoModule";
        return n;
    };
    // Taken before the load, so the duplicate's children would show up in the count as well as its
    // root.
    const std::size_t before = engine->objectCount();
    // This scene brings a second module of its own; the first one has to outlive the load.
    engine->scenes().loadFileNow(fs::path(BRIMFUL_TEST_SCENES) / "ads" / "later_module.json");
    // The duplicate is given two frames to remove itself before the objects are counted.
    engine->runFrame();
    engine->runFrame();
    EXPECT_EQ(modules(), 1);
    EXPECT_EQ(ExtraInfoModule::Instance(), module);
    ASSERT_TRUE(module->object().persistent());
    EXPECT_NE(engine->find("Other"), nullptr);
    EXPECT_EQ(engine->objectCount(), before + 1);  // only "Other" joined

    module->ShowExtraInfoPanel();
    // The surviving module must still work: its buttons respond, and the document loads after the
    // scene change.
    click("ExtraInfoPanel/btnInfoList");
    EXPECT_TRUE(textPanel().activeSelf());
    EXPECT_NE(shown().find("第三方"), std::string::npos);
}

}  // namespace
