/*
 * Looks up the widget on the given object and uses it if it is there. An object without the widget
 * gets an error line with its path, and the caller carries on without being told.
 */
#include "ads/DialogToolkit.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"

void SetDialogLabelText(eng::Object& label, const std::string& text) {
    if (auto* l = label.get<eng::UiLabel>()) {
        l->setText(text);
        return;
    }
    label.engine().log().error("AdEmpty: \"" + label.path() + "\" has no UiLabel for the text");
}

void WireDialogButton(eng::Object& button, std::function<void()> onClick) {
    if (auto* b = button.get<eng::UiButton>()) {
        b->addClickListener(std::move(onClick));
        return;
    }
    button.engine().log().error("AdEmpty: \"" + button.path() + "\" has no UiButton to wire");
}
