/*
 * Asks the engine's UI about the pointer; go only supplies the engine.
 */
#include "platform/ui/PointerQuery.h"
#include "util/Methods.h"

bool Methods::PointerIsOverObject(eng::Object* go) {
    if (!go) throw eng::MissingObjectError("PointerIsOverObject: no object");
    return eng::pointerIsOverUi(go->engine());
}
