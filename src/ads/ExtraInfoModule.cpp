/*
 * Runs the privacy list and its text panel, of which the open and close methods show one and hide
 * the other. onCreate registers the singleton, finds both panels by child name and wires the
 * buttons; a click on a list button then looks up its document by the button's name and loads the
 * text into the one shared label. Because that label is reused, its text and scroll position are
 * reset between documents.
 */
#include "ads/ExtraInfoModule.h"

#include <optional>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiScrollbar.h"

thread_local eng::Ref<ExtraInfoModule> ExtraInfoModule::instance;

namespace {

struct Document {
    const char* button;
    const char* resource;
};

// Each button name serves twice: onCreate looks for a child of that name, and OpenShowInfoPanel
// uses it as the key. A new document needs a row here and a button of the same name under
// ExtraInfoPanel, or onCreate throws.
constexpr Document kDocuments[] = {
    {"btnPermissionList", "隐私政策清单文本/权限清单"},
    {"btnPersonalInfo", "隐私政策清单文本/个人信息收集"},
    {"btnInfoList", "隐私政策清单文本/第三方共享个人信息清单"},
};

constexpr const char* kNotFound = "未找到文本";

}  // namespace

void ExtraInfoModule::onCreate() {
    // A second copy must leave before it touches instance or wires any button, so that the first
    // one stays registered.
    if (instance && instance.get() != this) {
        engine().destroy(object());
        return;
    }
    instance = this;
    object().keepAcrossLoads();

    extraInfoPanel = object().findChild("ExtraInfoPanel");
    showInfoPanel = object().findChild("ShowInfoPanel");

    // The listeners hold this reference and test it on each click, so a click after the module is
    // gone does nothing.
    eng::Ref<ExtraInfoModule> self(this);
    for (const Document& d : kDocuments) {
        std::string name = d.button;
        eng::Object* button = extraInfoPanel->findChild(name);
        if (!button) throw eng::MissingObjectError("ExtraInfoModule: no button " + name);
        button->get<eng::UiButton>()->addClickListener([self, name] {
            if (self) self->OpenShowInfoPanel(name);
        });
    }
    btnCloseExtraInfoPanel->addClickListener([self] {
        if (self) self->CloseExtraInfoPanel();
    });
    btnCloseShowInfoPanel->addClickListener([self] {
        if (self) self->CloseShowInfoPanel();
    });
}

void ExtraInfoModule::ShowExtraInfoPanel() {
    // The button may be bound to a copy that removed itself in onCreate, so the call is redirected
    // to the registered module; without one, the module acts on its own panel.
    ExtraInfoModule* registered = instance ? instance.get() : this;
    registered->extraInfoPanel->setActive(true);
}

void ExtraInfoModule::CloseExtraInfoPanel() {
    extraInfoPanel->setActive(false);
}

// Three outcomes: a known name with its text fills the label, a known name without a text empties
// it, and an unknown name only logs and leaves the label alone. The panels switch in all three.
void ExtraInfoModule::OpenShowInfoPanel(const std::string& buttonName) {
    const char* resource = nullptr;
    for (const Document& d : kDocuments)
        if (buttonName == d.button) resource = d.resource;
    if (!resource) {
        engine().log().error(kNotFound);
    } else if (std::optional<std::string> text = engine().resources().loadText(resource)) {
        txtContent->setText(*text);
    } else {
        // A document missing from the build: say so and show the panel empty rather than
        // leaving whatever an earlier document put there.
        engine().log().error(kNotFound);
        txtContent->setText("");
    }
    extraInfoPanel->setActive(false);
    showInfoPanel->setActive(true);
    // Every document opens at its beginning, whatever the last one was scrolled to.
    if (eng::UiScrollView* view = txtContent->object().getInParent<eng::UiScrollView>())
        view->scrollToTop();
}

void ExtraInfoModule::SetContentString(const std::string& content) {
    txtContent->setText(content);
}

void ExtraInfoModule::CloseShowInfoPanel() {
    // A value and size of 1 put the bar at the top with a full-length handle, which fits the label
    // emptied next.
    sbContentScrollbar->setValue(1.0f);
    sbContentScrollbar->setSize(1.0f);
    txtContent->setText("");
    extraInfoPanel->setActive(true);
    showInfoPanel->setActive(false);
}

void registerExtraInfoModule(eng::Registry& registry) {
    registry.add<ExtraInfoModule>("ExtraInfoModule")
        .field("btnCloseExtraInfoPanel", &ExtraInfoModule::btnCloseExtraInfoPanel)
        .field("btnCloseShowInfoPanel", &ExtraInfoModule::btnCloseShowInfoPanel)
        .field("txtContent", &ExtraInfoModule::txtContent)
        .field("sbContentScrollbar", &ExtraInfoModule::sbContentScrollbar)
        .field("extraInfoPanel", &ExtraInfoModule::extraInfoPanel, false)
        .field("showInfoPanel", &ExtraInfoModule::showInfoPanel, false)
        .method("ShowExtraInfoPanel", &ExtraInfoModule::ShowExtraInfoPanel)
        .method("CloseExtraInfoPanel", &ExtraInfoModule::CloseExtraInfoPanel)
        .method("OpenShowInfoPanel", &ExtraInfoModule::OpenShowInfoPanel)
        .method("SetContentString", &ExtraInfoModule::SetContentString)
        .method("CloseShowInfoPanel", &ExtraInfoModule::CloseShowInfoPanel);
}
