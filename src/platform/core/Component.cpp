/*
 * Keeps a component's enabled flag in step with its enable and disable notifications, and hands
 * delayed calls and routines to the engine's scheduler with the component as owner. These calls
 * reach the engine through the owning object, so object_ must be set first.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace eng {

std::string Component::typeName() const {
    return type_ ? type_->name : typeid(*this).name();
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Here only the flag changes, with no notification.
    if (destroyed_ || !created_ || !object_->activeInHierarchy()) return;
    // enableNotified_ keeps a second onEnable, or an onDisable without an onEnable, from being
    // requested.
    if (e && !enableNotified_)
        engine().runEnable(*this);
    else if (!e && enableNotified_)
        engine().runDisable(*this);
}

void Component::invoke(std::string_view method, float delaySeconds) {
    engine().scheduler().invoke(*this, std::string(method), delaySeconds);
}
void Component::cancelInvoke(std::string_view method) {
    engine().scheduler().cancel(*this, method);
}
void Component::cancelAllInvokes() {
    engine().scheduler().cancelAll(*this);
}
bool Component::isInvoking(std::string_view method) const {
    return engine().scheduler().isInvoking(*this, method);
}
void Component::startRoutine(Routine routine) {
    engine().scheduler().start(*this, std::move(routine));
}
void Component::stopAllRoutines() {
    engine().scheduler().stopRoutines(*this);
}

std::uint64_t Component::creationOrder() const {
    const auto& list = object_->components();
    std::uint64_t index = 0;
    while (index < list.size() && list[index].get() != this)
        ++index;
    // The serial fills the high bits: serial 3, index 2 gives 3 * 65536 + 2 = 196610. Capping the
    // index stops it spilling into the serial.
    return (object_->serial() << 16) | std::min<std::uint64_t>(index, 0xFFFF);
}

}  // namespace eng
