/*
 * Ties the UI components to scene data: names for enum values, the JSON form of click bindings,
 * and the table of fields, properties and methods registered for each type. Loading a binding
 * depends on such a table, because it looks up the component and method in the engine's registry
 * to choose and check the argument. Whether the target object carries that component is checked
 * later, through ctx.later, when references can be resolved.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiScrollbar.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiToggle.h"

namespace eng {

// Pairs the name used in data with the enum's integer value, here and in the lists below, so a
// change to an enum's numbering has to be repeated in its list.
template <>
struct EnumNames<UiCanvasMode> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"screenOverlay", 0}, {"camera", 1}, {"world", 2}};
    }
};
template <>
struct EnumNames<UiFill> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"none", 0}, {"horizontal", 1}, {"vertical", 2}, {"radial", 3}};
    }
};
// Numbered row by row, three to a row: value / 3 is the row from the top and value % 3 the column
// from the left. "right" is 5, so row 1, column 2.
template <>
struct EnumNames<UiAlign> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"topLeft", 0},    {"top", 1},    {"topRight", 2},
                {"left", 3},       {"centre", 4}, {"right", 5},
                {"bottomLeft", 6}, {"bottom", 7}, {"bottomRight", 8}};
    }
};
template <>
struct EnumNames<UiDirection> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"leftToRight", 0}, {"rightToLeft", 1}, {"bottomToTop", 2}, {"topToBottom", 3}};
    }
};

nlohmann::json Codec<std::vector<UiClickBinding>>::save(const std::vector<UiClickBinding>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& b : v) {
        nlohmann::json e = {{"target", Codec<Ref<Object>>::save(b.target)},
                            {"component", b.component},
                            {"method", b.method}};
        // Null means the method takes no argument, so the key is left out. An argument that load
        // filled in by default is not null and is written: a Float binding loaded without one is
        // saved with 0.0.
        if (!b.argument.is_null()) e["argument"] = b.argument;
        a.push_back(std::move(e));
    }
    return a;
}

namespace {

// The argument a method gets when the file gives none, and whether a given one fits.
bool argumentFits(ArgKind k, const nlohmann::json& a) {
    // Int takes only JSON integers, so 2.0 is refused, while Float takes both 2 and 2.5. None
    // takes only null.
    switch (k) {
        case ArgKind::None:
            return a.is_null();
        case ArgKind::Text:
            return a.is_string();
        case ArgKind::Float:
            return a.is_number();
        case ArgKind::Int:
            return a.is_number_integer();
        case ArgKind::Bool:
            return a.is_boolean();
    }
    return false;
}

// Each result passes argumentFits for the same kind, so a binding that leaves the argument out
// gets through that check.
nlohmann::json defaultArgument(ArgKind k) {
    switch (k) {
        case ArgKind::Text:
            return "";
        case ArgKind::Float:
            return 0.0;
        case ArgKind::Int:
            return 0;
        case ArgKind::Bool:
            return false;
        case ArgKind::None:
            break;
    }
    return nullptr;
}

}  // namespace

void Codec<std::vector<UiClickBinding>>::load(std::vector<UiClickBinding>& v,
                                              const nlohmann::json& j, LoadContext& ctx) {
    // The code after a ctx.fail relies on it not returning; further down, type and m are
    // dereferenced with no other guard.
    if (!j.is_array()) ctx.fail("expected an array of click bindings, got " + j.dump());
    v.clear();
    // Sized once, before the loop, because the deferred checks hold pointers to the elements. The
    // vector must not be resized or moved until those checks have run.
    v.resize(j.size());
    const std::string field = ctx.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Puts the index into the field name so that an error points at the entry: with field
        // "bindings", the second one reports as "bindings[1]". The plain name is put back after
        // the loop.
        ctx.field = field + "[" + std::to_string(i) + "]";
        const nlohmann::json& e = j[i];
        if (!e.is_object()) ctx.fail("a click binding is an object, got " + e.dump());
        // A misspelt key fails instead of being ignored. "comment" is accepted but not kept, so
        // saving the bindings again loses it.
        for (auto& [k, val] : e.items())
            if (k != "target" && k != "component" && k != "method" && k != "argument" &&
                k != "comment")
                ctx.fail("unknown key \"" + k + "\" in a click binding");
        for (const char* k : {"target", "component", "method"})
            if (!e.contains(k) || !e[k].is_string())
                ctx.fail(std::string("a click binding needs a text \"") + k + "\"");
        UiClickBinding& b = v[i];
        b.component = e["component"].get<std::string>();
        b.method = e["method"].get<std::string>();
        // Names are resolved at load, so a wrong one fails here and not at the click. The
        // component's type therefore has to be registered before any binding that names it is
        // loaded.
        const TypeInfo* type = ctx.engine ? ctx.engine->registry().find(b.component) : nullptr;
        if (!type) ctx.fail("unknown component type \"" + b.component + "\"");
        const MethodInfo* m = type->method(b.method);
        if (!m) ctx.fail(b.component + " has no method \"" + b.method + "\"");
        // An explicit null counts as given: no default replaces it, and it then fits only a method
        // without an argument.
        b.argument = e.contains("argument") ? e["argument"] : defaultArgument(m->arg);
        if (!argumentFits(m->arg, b.argument))
            ctx.fail(b.component + "." + b.method + " cannot take the argument " +
                     b.argument.dump());
        // A number the parameter cannot hold is refused here rather than changed at the click.
        if (m->arg == ArgKind::Int) {
            // Decoded only for the checks made on the way; n is thrown away and b.argument keeps
            // the JSON value.
            int n = 0;
            Codec<int>::load(n, b.argument, ctx);
        } else if (m->arg == ArgKind::Float) {
            float x = 0.0f;
            Codec<float>::load(x, b.argument, ctx);
        }
        Codec<Ref<Object>>::load(b.target, e["target"], ctx);
        // Once the target exists, it must carry the component.
        LoadContext where = ctx;
        // The deferred check gets its own copy of the context, so a late failure still names this
        // entry after ctx.field has moved on.
        UiClickBinding* bp = &b;
        // A target that is null by then is accepted. Otherwise one component's own type name must
        // equal the stored one; inherited types are not considered, so "UiSelectable" does not
        // match a component whose type is UiButton.
        ctx.later([bp, where] {
            Object* o = bp->target.get();
            if (!o) return;
            for (auto& c : o->components())
                if (c->type() && c->type()->name == bp->component) return;
            where.fail("the object at \"" + o->path() + "\" has no " + bp->component);
        });
    }
    ctx.field = field;
}

// A field is read and written directly, a property goes through its getter and setter, and a
// method entry is what lets a click binding find the method by name. The strings are the names
// scene files use, so renaming one breaks files that contain it.
void registerUiTypes(Registry& r) {
    // Geometry fields load as stored; anchoredPosition and size wait for the final pivot.
    // anchoredPosition is listed first so that saving settles the rect before the raw offsets.
    r.add<UiRect>("UiRect")
        .property("anchoredPosition", &UiRect::anchoredPosition, &UiRect::loadAnchoredPosition)
        .property("size", &UiRect::size, &UiRect::loadSize)
        .field("anchorMin", &UiRect::anchorMin_)
        .field("anchorMax", &UiRect::anchorMax_)
        .field("pivot", &UiRect::pivot_)
        .field("offsetMin", &UiRect::offsetMin_)
        .field("offsetMax", &UiRect::offsetMax_);
    r.add<UiCanvas>("UiCanvas")
        .field("mode", &UiCanvas::mode)
        .field("sortOrder", &UiCanvas::sortOrder)
        .field("referenceSize", &UiCanvas::referenceSize)
        .field("match", &UiCanvas::match)
        .field("expand", &UiCanvas::expand);
    r.add<UiElement>("UiElement")
        .field("color", &UiElement::color)
        .field("raycastTarget", &UiElement::raycastTarget);
    r.add<UiImage>("UiImage")
        .inherits<UiElement>()
        .field("sprite", &UiImage::sprite)
        .field("fill", &UiImage::fill)
        .property("fillAmount", &UiImage::fillAmount, &UiImage::setFillAmount)
        .field("fillOrigin", &UiImage::fillOrigin)
        .field("fillClockwise", &UiImage::fillClockwise)
        .field("cornerRadius", &UiImage::cornerRadius)
        .method("setFillAmount", &UiImage::setFillAmount);
    r.add<UiLabel>("UiLabel")
        .inherits<UiElement>()
        // Lines are broken and rendered whole: a label is a few lines, not a document.
        .field("text", &UiLabel::text, checks::textUpTo(4096))
        // Each size opens its own face; a huge one asks the font library for a huge glyph cache.
        .field("fontSize", &UiLabel::fontSize, checks::wholeBetween(1, 1000))
        .field("alignment", &UiLabel::alignment)
        .field("wrap", &UiLabel::wrap)
        .field("font", &UiLabel::font)
        .method("setText", &UiLabel::setText)
        .method("setFontSize", &UiLabel::setFontSize);
    r.add<UiSelectable>("UiSelectable")
        .field("targetGraphic", &UiSelectable::targetGraphic)
        .field("normalTint", &UiSelectable::normalTint)
        .field("pressedTint", &UiSelectable::pressedTint)
        .field("disabledTint", &UiSelectable::disabledTint)
        // Stored as loaded: the tint goes on when enabled, once targetGraphic is resolved.
        .field("clickable", &UiSelectable::clickable_)
        .method("setClickable", &UiSelectable::setClickable);
    // The bindings field uses the Codec above, so each entry is checked against the registry as
    // the button loads.
    r.add<UiButton>("UiButton")
        .inherits<UiSelectable>()
        .field("bindings", &UiButton::bindings)
        .field("clickSound", &UiButton::clickSound)
        .method("invokeClick", &UiButton::invokeClick);
    r.add<UiTextField>("UiTextField")
        .inherits<UiSelectable>()
        .field("label", &UiTextField::label)
        .field("placeholder", &UiTextField::placeholder, checks::textUpTo(4096))
        .field("textColor", &UiTextField::textColor)
        .field("placeholderColor", &UiTextField::placeholderColor)
        // Typed text is cut here; a label shows at most 4096 bytes.
        .field("maxLength", &UiTextField::maxLength, checks::wholeBetween(1, 1000))
        .method("setText", &UiTextField::setText)
        .method("focus", &UiTextField::focus)
        .method("blur", &UiTextField::blur);
    // The member list is not registered: each toggle stores its group and joins it when enabled.
    r.add<UiToggleGroup>("UiToggleGroup")
        .field("allowSwitchOff", &UiToggleGroup::allowSwitchOff)
        .method("setAllOff", &UiToggleGroup::setAllOff);
    // isOn is written straight to on_, so loading calls no listener and turns no other toggle off.
    // UiToggle::onEnable then shows the checkmark and tells the group.
    r.add<UiToggle>("UiToggle")
        .inherits<UiSelectable>()
        .field("isOn", &UiToggle::on_)
        .field("group", &UiToggle::group_)
        .field("checkmark", &UiToggle::checkmark)
        .method("setOn", &UiToggle::setOn);
    r.add<UiScrollbar>("UiScrollbar")
        .inherits<UiSelectable>()
        .field("handle", &UiScrollbar::handle)
        .field("direction", &UiScrollbar::direction)
        .property("value", &UiScrollbar::value, &UiScrollbar::setValue)
        .property("size", &UiScrollbar::size, &UiScrollbar::setSize)
        .method("setValue", &UiScrollbar::setValue)
        .method("setSize", &UiScrollbar::setSize);
    // The scroll position has no field here; a binding can change it through the two methods, but
    // this table does not save it.
    r.add<UiScrollView>("UiScrollView")
        .inherits<UiSelectable>()
        .field("content", &UiScrollView::content)
        .field("scrollbar", &UiScrollView::scrollbar)
        .field("wheelStep", &UiScrollView::wheelStep)
        .method("scrollToTop", &UiScrollView::scrollToTop)
        .method("setFraction", &UiScrollView::setFraction);
}

}  // namespace eng
