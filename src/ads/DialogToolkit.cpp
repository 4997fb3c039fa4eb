#include "ads/DialogToolkit.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

void SetDialogLabelText(eng::Object& label, const std::string& text) {
    // Any component that registers a "text" field takes it, so the facade does not depend on
    // the toolkit's label class.
    for (auto& c : label.components()) {
        if (c->destroyed() || !c->type()) continue;
        if (const eng::FieldInfo* f = c->type()->field("text")) {
            eng::LoadContext ctx;
            ctx.engine = &label.engine();
            ctx.file = "AdEmpty";
            ctx.objectPath = label.path();
            ctx.field = "text";
            f->load(*c, text, ctx);
            return;
        }
    }
    label.engine().log().error("AdEmpty: \"" + label.path() + "\" has no label for the text");
}

void WireDialogButton(eng::Object& button, std::function<void()> onClick) {
    // Stub until the UI toolkit's button lands: clicks reach Btn_Yes / Btn_No / Btn_YesLoop /
    // Btn_NoLoop only through direct calls (tests, scripts calling the methods).
    (void)button;
    (void)onClick;
}
