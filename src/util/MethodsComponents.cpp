#include "platform/core/Registry.h"
#include "util/Methods.h"

namespace {

// The game clock has advanced once the first frame began; before that (tools, the very first
// moment of the run) there is no end of frame to defer to.
bool clockRunning(const eng::Engine& engine) {
    return engine.time().timePrecise() > 0.0;
}

}  // namespace

bool Methods::isObjectActive(eng::Component* This) {
    return Require(This, "component").object().activeInHierarchy();
}

void Methods::DestroyComponent(eng::Component* Comp) {
    eng::Component& c = Require(Comp, "component");
    if (clockRunning(c.engine()))
        c.engine().destroy(c);
    else
        c.engine().destroyNow(c);
}

void Methods::DestroyObject(eng::Object* Obj) {
    eng::Object& o = Require(Obj, "object");
    if (clockRunning(o.engine()))
        o.engine().destroy(o);
    else
        o.engine().destroyNow(o);
}

eng::Component* Methods::CopyComponentTo(eng::Component& comp, eng::Object& destination) {
    const eng::TypeInfo* type = comp.type();
    if (!type)
        throw eng::MissingObjectError("CopyTo: the type of a component on \"" +
                                      comp.object().path() + "\" is not registered");
    eng::Component& copy = destination.addByType(*type);
    eng::Registry::copyPublicFields(comp, copy);
    return &copy;
}
