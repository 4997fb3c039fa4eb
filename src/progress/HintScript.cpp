/*
 * Copies the children's world positions into the polyline on the same object, at start and late in
 * each frame.
 */
#include "progress/HintScript.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/WorldVisuals.h"

void HintScript::onStart() {
    Redraw();
}

void HintScript::onLateFrame() {
    Redraw();
}

void HintScript::Redraw() {
    line = object().get<eng::PolylineView>();
    eng::PolylineView* view = line.get();
    if (!view) return;
    const int count = object().childCount();
    // Resized on every pass, so added or removed children lengthen or shorten the line.
    view->setPointCount(count);
    for (int i = 0; i < count; ++i)
        view->setPoint(i, object().child(i).position());
}

void registerHintScript(eng::Registry& registry) {
    registry.add<HintScript>("HintScript").field("line", &HintScript::line);
}
