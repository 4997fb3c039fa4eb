#include "level/PointerQuery.h"
#include "util/Methods.h"

bool Methods::PointerIsOverObject(eng::Object* go) {
    if (!go) throw eng::MissingObjectError("PointerIsOverObject: no object");
    return ::PointerIsOverObject(go->engine(), go);
}
