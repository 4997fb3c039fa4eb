#include "editor/MyLevelsPage.h"

#include "editor/LevelStore.h"
#include "editor/PlayCopy.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

using Json = nlohmann::json;

namespace {

constexpr float kRowHeight = 170.0f;
constexpr float kRowGap = 20.0f;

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

Json button(const char* name, const std::string& label, float right, const std::string& page,
            const char* method, const std::string& level) {
    return {{"name", name},
            {"components",
             {{{"type", "UiRect"},
               {"anchorMin", {1, 0.5}},
               {"anchorMax", {1, 0.5}},
               {"pivot", {1, 0.5}},
               {"anchoredPosition", {-right, 0}},
               {"size", {170, 120}}},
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
             {text("Text", label, 48, "centre", "#FFFFFF", {0, 0}, {1, 1}, {0, 0}, {0, 0})}}};
}

std::string markText(const LevelMark& m) {
    switch (m.state) {
        case LevelMark::State::Won: {
            std::string t = "可以过关 · " + std::to_string(m.stars) + " 星";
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

void MyLevelsPage::onStart() {
    Refresh();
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
    while (list->childCount() > 0)
        engine().destroyNow(list->child(list->childCount() - 1));
    LevelStore store(engine().dataDir());
    const auto levels = store.list();
    const std::string page = object().path();
    float y = 0.0f;
    int i = 0;
    for (const StoredLevel& l : levels) {
        const std::string rowName = "Row" + std::to_string(++i);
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
             {text("Name", l.name, 52, "left", "#232946", {0, 0.45}, {1, 1}, {30, 0}, {-580, -10}),
              text("Mark", markText(l.mark), 38, "left",
                   l.mark.state == LevelMark::State::Unwinnable ? "#D64545" : "#232946AA", {0, 0},
                   {1, 0.45}, {30, 10}, {-580, 0}),
              button("Play", "玩", 390, page, "PlayLevel", l.name),
              button("Edit", "编辑", 200, page, "EditLevel", l.name),
              button("Delete", confirming ? "确定?" : "删除", 10, page, "DeleteLevel", l.name)}}};
        try {
            eng::Object& o = engine().scenes().buildHeld(row, list, "my levels");
            engine().activate(o);
        } catch (const std::exception& e) {
            engine().log().error(std::string("MyLevelsPage: row not built: ") + e.what());
        }
        y += kRowHeight + kRowGap;
    }
    if (auto* rect = list->get<eng::UiRect>()) rect->setSize({rect->size().x, std::max(y, 1.0f)});
    if (levels.empty()) setStatus("还没有关卡，点“新建”做一个");
}

void MyLevelsPage::NewLevel() {
    LevelStore(engine().dataDir()).clearDraft();
    engine().scenes().load("Editor");
}

void MyLevelsPage::PlayLevel(const std::string& name) {
    LevelStore store(engine().dataDir());
    try {
        const LevelDoc doc = store.load(name);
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
        store.saveDraft(store.load(name));
        engine().scenes().load("Editor");
    } catch (const std::exception& e) {
        engine().log().error(std::string("MyLevelsPage: cannot edit: ") + e.what());
        setStatus("无法打开：" + std::string(e.what()));
    }
}

void MyLevelsPage::DeleteLevel(const std::string& name) {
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

void registerMyLevelsPage(eng::Registry& registry) {
    registry.add<MyLevelsPage>("MyLevelsPage")
        .field("listPath", &MyLevelsPage::listPath)
        .method("Refresh", &MyLevelsPage::Refresh)
        .method("NewLevel", &MyLevelsPage::NewLevel)
        .method("PlayLevel", &MyLevelsPage::PlayLevel)
        .method("EditLevel", &MyLevelsPage::EditLevel)
        .method("DeleteLevel", &MyLevelsPage::DeleteLevel);
}
