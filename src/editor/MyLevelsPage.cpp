/*
 * Shows the player's saved levels as rows of buttons and handles playing, editing, deleting,
 * importing and exporting them. Refresh rebuilds the rows from LevelStore, and each row's buttons
 * call back into this page with the level's name. Import and export share one path panel, and
 * mode_ decides what confirming it does. An import runs over several frames: startImport reads the
 * file and starts a LevelCheck on a copy, onFrame polls it, and finishImport keeps the level or
 * refuses it. Overwriting a file and deleting a level each need a second press, remembered in
 * pendingOverwrite_ and pendingDelete_.
 */
#include "editor/MyLevelsPage.h"

#include <cstdlib>

#include "editor/LevelCheck.h"
#include "editor/LevelStore.h"
#include "editor/PlayCopy.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTextField.h"

using Json = nlohmann::json;

namespace {

// Rows start 170 + 20 = 190 units apart, so the third row's top lies 380 below the top of the
// list.
constexpr float kRowHeight = 170.0f;
constexpr float kRowGap = 20.0f;

// Builds the scene node of one label, in the JSON form that Refresh hands to the scene loader.
Json text(const char* name, const std::string& t, int size, const char* align, const char* colour,
          Json anchorMin, Json anchorMax, Json offsetMin, Json offsetMax) {
    return {{"name", name},
            {"components",
             {{{"type", "UiRect"},
               {"anchorMin", anchorMin},
               {"anchorMax", anchorMax},
               {"offsetMin", offsetMin},
               {"offsetMax", offsetMax}},
              {{"type", "UiLabel"},
               {"text", t},
               {"fontSize", size},
               {"alignment", align},
               {"color", colour},
               {"raycastTarget", false}}}}};
}

// The button's right edge sits the distance right from the row's right edge, centred in height. At
// 130 wide, the offsets 10, 150, 290 and 430 leave gaps of 10, and the leftmost button ends at
// 560, just clear of the labels, which stop at 580.
Json button(const char* name, const std::string& label, float right, const std::string& page,
            const char* method, const std::string& level) {
    return {{"name", name},
            {"components",
             {{{"type", "UiRect"},
               {"anchorMin", {1, 0.5}},
               {"anchorMax", {1, 0.5}},
               {"pivot", {1, 0.5}},
               {"anchoredPosition", {-right, 0}},
               {"size", {130, 120}}},
              {{"type", "UiImage"}, {"color", "#FFFFFF"}, {"cornerRadius", 24}},
              {{"type", "UiButton"},
               {"normalTint", "#F582AE"},
               {"pressedTint", "#E0649A"},
               {"disabledTint", "#D8CFC4"},
               {"bindings",
                {{{"target", page},
                  {"component", "MyLevelsPage"},
                  {"method", method},
                  {"argument", level}}}}}}},
            {"children",
             {text("Text", label, 44, "centre", "#FFFFFF", {0, 0}, {1, 1}, {0, 0}, {0, 0})}}};
}

// The name a level's export is offered under: its own, without separators or a leading dot.
std::string exportFileName(const std::string& name) {
    // Separators go first, then leading dots: "../a" becomes ".._a" and then "_a.json". A name of
    // dots alone leaves nothing and gets the fallback name.
    std::string f = name;
    for (char& c : f)
        if (c == '/' || c == '\\') c = '_';
    while (!f.empty() && f.front() == '.')
        f.erase(f.begin());
    return (f.empty() ? std::string("关卡") : f) + ".json";
}

// The player's words for why a level file is refused.
std::string refusal(const std::string& reason) {
    // Matches on words inside the error text. "too large" comes from readLevelJson; if such a
    // message is reworded, the player gets the general sentence with the raw reason instead.
    if (reason.find("has no glass") != std::string::npos) return "关卡里没有杯子";
    if (reason.find("has no tap") != std::string::npos) return "关卡里没有水龙头";
    if (reason.find("too large") != std::string::npos) return "文件太大，不是关卡文件";
    return "不是能读的关卡文件（" + reason + "）";
}

std::string markText(const LevelMark& m) {
    switch (m.state) {
        case LevelMark::State::Won: {
            std::string t = "可以过关 · " + std::to_string(m.stars) + " 星";
            // The difficulty is left out when the mark has none, as with a mark set by
            // finishImport.
            if (!m.difficulty.empty()) t += " · 难度 " + m.difficulty;
            return t;
        }
        case LevelMark::State::Unwinnable:
            return "无法过关";
        default:
            return "未检查";
    }
}

}  // namespace

// Defined here, where LevelCheck is a complete type, which destroying importCheck_ requires.
MyLevelsPage::MyLevelsPage() = default;
MyLevelsPage::~MyLevelsPage() = default;

void MyLevelsPage::onStart() {
    // An executable set beforehand is kept; only an empty one is replaced by this program.
    if (checkExecutable.empty()) checkExecutable = LevelCheck::selfExecutable();
    // Submitting the field does the same as the confirm button, and cancelling it the same as
    // closing the panel. A scene without the panel or its field still shows the list.
    if (eng::UiTextField* f = field()) {
        f->addSubmitListener([this](const std::string&) { ConfirmPath(); });
        f->addCancelListener([this] { ClosePath(); });
    }
    Refresh();
}

void MyLevelsPage::onFrame() {
    // update() returning false ends the check. finishImport clears importCheck_, so it runs once
    // per import.
    if (importCheck_ && !importCheck_->update()) finishImport();
}

eng::Object* MyLevelsPage::panel() {
    // The panel is kept after the first search; the canvas is walked again only when the reference
    // no longer gives an object.
    if (eng::Object* p = panel_.get()) return p;
    // Found while inactive too: looked up by walking the canvas.
    for (eng::Object* r : engine().roots())
        if (r->name() == "Canvas")
            if (eng::Object* p = r->findChild(panelName)) {
                panel_ = p;
                return p;
            }
    return nullptr;
}

eng::UiTextField* MyLevelsPage::field() {
    eng::Object* p = panel();
    eng::Object* f = p ? p->findChild("Card/Field") : nullptr;
    return f ? f->get<eng::UiTextField>() : nullptr;
}

// Does nothing when the panel, the object or its label is missing, so callers need not test for
// them.
void MyLevelsPage::setPanelLabel(const char* path, const std::string& text) {
    eng::Object* p = panel();
    if (eng::Object* o = p ? p->findChild(path) : nullptr)
        if (auto* l = o->get<eng::UiLabel>()) l->setText(text);
}

// Speaks inside the path panel, while setStatus writes to the page's own status line. Errors that
// leave the panel open are told here.
void MyLevelsPage::say(std::string text) {
    panelMessage_ = std::move(text);
    setPanelLabel("Card/Message", panelMessage_);
}

// Trims, unquotes, expands the home folder, then makes the path absolute. With HOME set to
// /home/me, the text "~/a b.json" in quotes becomes /home/me/a b.json. An empty result means that
// nothing usable was typed.
std::filesystem::path MyLevelsPage::typedPath(const std::string& raw) {
    std::string t = raw;
    const auto first = t.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
    // A path copied from a file manager or a shell often comes quoted.
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        t = t.substr(1, t.size() - 2);
    if (t.empty()) return {};
    // Only "~" alone or before a slash stands for the home folder; "~x/a" stays as typed and is
    // taken as a relative path. The same happens to "~" when HOME is not set.
    if (t == "~" || t.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (home && *home) t = std::string(home) + t.substr(1);
    }
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(t, ec);
    return ec ? std::filesystem::path(t) : p;
}

void MyLevelsPage::OpenImport() {
    eng::Object* p = panel();
    if (!p) {
        engine().log().error("MyLevelsPage: no path panel \"" + panelName + "\"");
        return;
    }
    mode_ = PathMode::Import;
    // An overwrite asked for in an earlier export must not count as confirmed the next time the
    // panel opens.
    pendingOverwrite_.clear();
    p->setActive(true);
    setPanelLabel("Card/Title", "导入关卡");
    setPanelLabel("Card/Confirm/Text", "导入");
    say("");
    if (eng::UiTextField* f = field()) {
        f->setText("");
        f->focus();
    }
}

void MyLevelsPage::OpenExport(const std::string& name) {
    eng::Object* p = panel();
    if (!p) {
        engine().log().error("MyLevelsPage: no path panel \"" + panelName + "\"");
        return;
    }
    // The row may be older than the folder: if the level's file has gone since the list was built,
    // the player is told and the list rebuilt instead of the panel opening.
    if (!LevelStore(engine().dataDir()).exists(name)) {
        setStatus("没有关卡“" + name + "”");
        Refresh();
        return;
    }
    mode_ = PathMode::Export;
    exportName_ = name;
    pendingOverwrite_.clear();
    p->setActive(true);
    setPanelLabel("Card/Title", "导出“" + name + "”");
    setPanelLabel("Card/Confirm/Text", "导出");
    say("");
    if (eng::UiTextField* f = field()) {
        // The "~/" is shown as it is and expanded by typedPath on confirming.
        f->setText("~/" + exportFileName(name));
        f->focus();
    }
}

void MyLevelsPage::ClosePath() {
    // The check goes before the file it was started on is removed below. This path serves both a
    // cancelled import and the end of a finished one, where importCheck_ is already empty.
    importCheck_.reset();  // ends its child; nothing was kept yet
    std::error_code ec;
    std::filesystem::remove(LevelStore(engine().dataDir()).dir() / ".import.json", ec);
    pendingOverwrite_.clear();
    if (eng::Object* p = panel()) p->setActive(false);
}

void MyLevelsPage::ConfirmPath() {
    // Pressing confirm again while a check runs would otherwise overwrite importDoc_ and replace
    // the running check.
    if (importCheck_) return;  // one import at a time
    eng::UiTextField* f = field();
    const std::filesystem::path path = typedPath(f ? f->text() : std::string());
    if (path.empty()) {
        say("请输入文件路径");
        return;
    }
    if (mode_ == PathMode::Import)
        startImport(path);
    else
        exportTo(path);
}

void MyLevelsPage::startImport(const std::filesystem::path& from) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // status follows links and, with an error_code, does not throw; a missing file comes back as a
    // type that exists() turns down. The kinds are told apart here so that each gets its own
    // message.
    const fs::file_status st = fs::status(from, ec);
    const std::string shown = from.string() + "：";
    if (!fs::exists(st)) return say("无法导入 " + shown + "找不到这个文件");
    if (fs::is_directory(st)) return say("无法导入 " + shown + "这是文件夹，不是关卡文件");
    if (!fs::is_regular_file(st)) return say("无法导入 " + shown + "这不是普通文件");
    try {
        // importDoc_ holds the level until finishImport, so what is kept is what was read here,
        // even if the player's file changes during the check.
        importDoc_ = LevelStore::readImport(from);
    } catch (const std::exception& e) {
        engine().log().error(std::string("MyLevelsPage: not imported: ") + e.what());
        return say("无法导入 " + shown + refusal(e.what()));
    }
    // Checked from a copy that the list does not show; kept under a name only once it plays.
    const fs::path copy = LevelStore(engine().dataDir()).dir() / ".import.json";
    try {
        writeFileAtomically(copy, toScene(importDoc_).dump(1) + "\n");
    } catch (const std::exception& e) {
        engine().log().error(std::string("MyLevelsPage: not imported: ") + e.what());
        return say("无法导入：关卡文件夹无法写入（" + std::string(e.what()) + "）");
    }
    importFrom_ = from;
    // Set last: any failure above leaves importCheck_ empty, so the player can correct the path
    // and confirm again.
    importCheck_ = std::make_unique<LevelCheck>(checkExecutable, copy, false);
    say("正在检查 " + from.string() + " …");
}

void MyLevelsPage::finishImport() {
    // Copied before the reset below destroys the check that holds it.
    const CheckResult r = importCheck_->result();
    importCheck_.reset();
    LevelStore store(engine().dataDir());
    std::error_code ec;
    std::filesystem::remove(store.dir() / ".import.json", ec);
    // A level that does not load is refused and the panel stays open for another path. One that
    // loads but is not won by its hint is still kept, marked Unwinnable.
    if (!r.played) {
        engine().log().error("MyLevelsPage: " + importFrom_.string() +
                             " does not load: " + r.detail);
        return say("无法导入 " + importFrom_.string() + "：关卡无法载入" +
                   (r.detail.empty() ? "" : "（" + r.detail + "）"));
    }
    std::string kept;
    try {
        // keepImport comes before setMark because saving removes the mark, and because it returns
        // the name actually used, which may have gained a number.
        kept = store.keepImport(importDoc_, importFrom_);
        LevelMark m;
        m.state = r.hintWon ? LevelMark::State::Won : LevelMark::State::Unwinnable;
        m.stars = r.stars;
        m.detail = r.detail;
        store.setMark(kept, m);
    } catch (const std::exception& e) {
        engine().log().error(std::string("MyLevelsPage: import not kept: ") + e.what());
        return say("无法导入：关卡无法保存（" + std::string(e.what()) + "）");
    }
    ClosePath();
    Refresh();
    // Set after Refresh, which may write to the status line itself.
    setStatus("已导入“" + kept + "”" +
              (r.hintWon ? "：可以过关 · " + std::to_string(r.stars) + " 星"
                         : "：提示线无法过关，已标记"));
}

void MyLevelsPage::exportTo(const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string shown = to.string() + "：";
    if (fs::is_directory(to, ec)) return say("无法导出到 " + shown + "这是文件夹，请写上文件名");
    // Another file of the player's is replaced only when asked twice.
    if (fs::exists(to, ec) && pendingOverwrite_ != to) {
        pendingOverwrite_ = to;
        return say(shown + "文件已存在，再点一次“导出”覆盖它");
    }
    try {
        LevelStore(engine().dataDir()).exportLevel(exportName_, to);
    } catch (const std::exception& e) {
        engine().log().error(std::string("MyLevelsPage: not exported: ") + e.what());
        return say("无法导出到 " + shown + e.what());
    }
    ClosePath();
    setStatus("已导出“" + exportName_ + "”到 " + to.string());
}

void MyLevelsPage::setStatus(std::string t) {
    status_ = std::move(t);
    if (eng::Object* o = engine().find("/Canvas/Status"))
        if (auto* l = o->get<eng::UiLabel>()) l->setText(status_);
}

void MyLevelsPage::Refresh() {
    eng::Object* list = engine().find(listPath);
    if (!list) {
        engine().log().error("MyLevelsPage: no list at \"" + listPath + "\"");
        return;
    }
    // The loop ends only when childCount reaches zero, so each row has to be destroyed at once,
    // not at some later point.
    while (list->childCount() > 0)
        engine().destroyNow(list->child(list->childCount() - 1));
    LevelStore store(engine().dataDir());
    const auto levels = store.list();
    // The rows' buttons address this page by its path in the scene, taken anew at every rebuild.
    const std::string page = object().path();
    float y = 0.0f;
    int i = 0;
    for (const StoredLevel& l : levels) {
        const std::string rowName = "Row" + std::to_string(++i);
        // The row waiting for its second press is rebuilt with the confirming label on its delete
        // button.
        const bool confirming = l.name == pendingDelete_;
        Json row = {
            {"name", rowName},
            {"components",
             {{{"type", "UiRect"},
               {"anchorMin", {0, 1}},
               {"anchorMax", {1, 1}},
               {"offsetMin", {20, -(y + kRowHeight)}},
               {"offsetMax", {-20, -y}}},
              {{"type", "UiImage"},
               {"color", "#FFFFFFCC"},
               {"cornerRadius", 24},
               {"raycastTarget", false}}}},
            {"children",
             {text("Name", l.name, 48, "left", "#232946", {0, 0.45}, {1, 1}, {30, 0}, {-580, -10}),
              text("Mark", markText(l.mark), 34, "left",
                   l.mark.state == LevelMark::State::Unwinnable ? "#D64545" : "#232946AA", {0, 0},
                   {1, 0.45}, {30, 10}, {-580, 0}),
              button("Play", "玩", 430, page, "PlayLevel", l.name),
              button("Edit", "编辑", 290, page, "EditLevel", l.name),
              button("Export", "导出", 150, page, "OpenExport", l.name),
              button("Delete", confirming ? "确定?" : "删除", 10, page, "DeleteLevel", l.name)}}};
        // A row that fails to build is logged and the rest still follow. y advances either way, so
        // its place stays blank.
        try {
            eng::Object& o = engine().scenes().buildHeld(row, list, "my levels");
            engine().activate(o);
        } catch (const std::exception& e) {
            engine().log().error(std::string("MyLevelsPage: row not built: ") + e.what());
        }
        y += kRowHeight + kRowGap;
    }
    // Keeps the width and sets the height to the rows' total, trailing gap included: three levels
    // give 3 * 190 = 570. An empty list gets 1, not 0.
    if (auto* rect = list->get<eng::UiRect>()) rect->setSize({rect->size().x, std::max(y, 1.0f)});
    // Replaces whatever status was set before the call, as after deleting the last level.
    if (levels.empty()) setStatus("还没有关卡，点“新建”做一个");
}

void MyLevelsPage::NewLevel() {
    // Without this, loadDraft would still return the level edited last.
    LevelStore(engine().dataDir()).clearDraft();
    engine().scenes().load("Editor");
}

void MyLevelsPage::PlayLevel(const std::string& name) {
    LevelStore store(engine().dataDir());
    try {
        const LevelDoc doc = store.load(name);
        // The played scene is a separate file that the list skips, so the saved level stays
        // untouched. The scene changes only after loading and writing succeed; a failure leaves
        // the player here with a message.
        const std::filesystem::path file = store.dir() / ".play.json";
        writeFileAtomically(file, playScene(doc, "MyLevels", "返回").dump(1) + "\n");
        engine().scenes().loadFile(file);
    } catch (const std::exception& e) {
        engine().log().error(std::string("MyLevelsPage: cannot play: ") + e.what());
        setStatus("无法打开：" + std::string(e.what()));
    }
}

void MyLevelsPage::EditLevel(const std::string& name) {
    LevelStore store(engine().dataDir());
    try {
        // The level is handed to the editor as the draft, replacing any draft there was. The
        // Editor scene is loaded only once that write has succeeded.
        store.saveDraft(store.load(name));
        engine().scenes().load("Editor");
    } catch (const std::exception& e) {
        engine().log().error(std::string("MyLevelsPage: cannot edit: ") + e.what());
        setStatus("无法打开：" + std::string(e.what()));
    }
}

void MyLevelsPage::DeleteLevel(const std::string& name) {
    // The first press only marks the level and rebuilds the rows; the second, on the same level,
    // deletes it. Pressing delete on another row moves the question there: after A then B, B needs
    // one more press and A needs two again.
    if (pendingDelete_ != name) {
        pendingDelete_ = name;
        setStatus("再点一次“确定?”删除“" + name + "”");
        Refresh();
        return;
    }
    pendingDelete_.clear();
    LevelStore(engine().dataDir()).remove(name);
    setStatus("已删除“" + name + "”");
    Refresh();
}

// Scene bindings find these by string. PlayLevel, EditLevel, OpenExport and DeleteLevel are also
// spelled out in Refresh, so a rename has to be made in both places.
void registerMyLevelsPage(eng::Registry& registry) {
    registry.add<MyLevelsPage>("MyLevelsPage")
        .field("listPath", &MyLevelsPage::listPath)
        .field("panelName", &MyLevelsPage::panelName)
        .method("Refresh", &MyLevelsPage::Refresh)
        .method("NewLevel", &MyLevelsPage::NewLevel)
        .method("PlayLevel", &MyLevelsPage::PlayLevel)
        .method("EditLevel", &MyLevelsPage::EditLevel)
        .method("DeleteLevel", &MyLevelsPage::DeleteLevel)
        .method("OpenImport", &MyLevelsPage::OpenImport)
        .method("OpenExport", &MyLevelsPage::OpenExport)
        .method("ConfirmPath", &MyLevelsPage::ConfirmPath)
        .method("ClosePath", &MyLevelsPage::ClosePath);
}
