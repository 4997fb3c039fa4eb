/*
 * Keeps component type descriptions and uses them to call methods and to save or copy fields.
 * byName_ owns the entries and byType_ points into them, so an entry must stay in byName_ while
 * byType_ refers to it. The static functions start from the component's own type() and have
 * nothing to work on when it is null.
 */
#include "platform/core/Registry.h"

namespace eng {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

TypeInfo& Registry::entry(const std::string& name, std::type_index type) {
    auto it = byName_.find(name);
    if (it == byName_.end()) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->cppType = type;
        it = byName_.emplace(name, std::move(info)).first;
    }
    if (it->second->cppType != type) {
        // Scene files would build the first type and treat it as the second.
        ENG_ASSERT(false, "type name \"" + name + "\" is already registered for " +
                              it->second->cppType.name() + ", not for " + type.name());
        // The caller's builder still needs an entry to write to. This one is in neither map, so no
        // lookup finds it, and the unique_ptr keeps its address fixed when the vector grows.
        refused_.push_back(std::make_unique<TypeInfo>());
        refused_.back()->name = name;
        refused_.back()->cppType = type;
        return *refused_.back();
    }
    // A type registered as "A" and then as "B" is found by type as "B", while both names still
    // work.
    byType_[type] = it->second.get();
    return *it->second;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : byName_)
        out.push_back(t.get());
    return out;
}

bool Registry::call(Component& c, std::string_view method, const Json& arg, bool receiversOnly) {
    const TypeInfo* t = c.type();
    if (!t) return false;
    const MethodInfo* m = t->method(method);
    if (!m || (receiversOnly && !m->receiver)) return false;
    m->call(c, arg);
    return true;
}

Json Registry::saveFields(const Component& c) {
    Json out = Json::object();
    if (const TypeInfo* t = c.type())
        for (auto& f : t->fields)
            out[f.name] = f.save(c);
    return out;
}

void Registry::copyPublicFields(const Component& from, Component& to) {
    const TypeInfo* t = from.type();
    // The copy functions cast both components to the registered C++ type, so both must share one
    // entry.
    if (!t || t != to.type()) return;
    for (auto& f : t->fields)
        if (f.isPublic && !f.isProperty) f.copy(from, to);
}

}  // namespace eng
