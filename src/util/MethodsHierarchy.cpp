/*
 * Reads, searches, switches, deletes and sorts the direct children of a node, and builds the path
 * of a component's object. The searches share two templates, one gathering every match and one
 * stopping at the first, and differ only in the predicate they pass. Entry points check their
 * pointer through Require before touching the node, some by way of ChildrenArray.
 */
#include <algorithm>
#include <string>

#include "util/Methods.h"
#include "util/NameOrder.h"

namespace {

// The predicate runs while the child list is being walked, so it must only read the child and
// leave the hierarchy alone.
template <class Pred>
std::vector<eng::Object*> childrenWhere(const eng::Object& parent, Pred pred) {
    std::vector<eng::Object*> out;
    for (eng::Object* c : parent.children())
        if (pred(*c)) out.push_back(c);
    return out;
}

template <class Pred>
eng::Object* firstChildWhere(const eng::Object& parent, Pred pred) {
    for (eng::Object* c : parent.children())
        if (pred(*c)) return c;
    return nullptr;
}

// An empty part is found at position 0, so a search for an empty text matches every child.
bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Recurses up to the root, which has no parent and starts from an empty string; a Button under
// Panel under Canvas gives "/Canvas/Panel/Button".
std::string pathOf(const eng::Object& o) {
    return (o.parent() ? pathOf(*o.parent()) : std::string()) + "/" + o.name();
}

}  // namespace

std::vector<eng::Object*> Methods::ChildrenArray(eng::Object* trans) {
    return Require(trans, "node").children();
}

std::vector<eng::Object*> Methods::ChildrenList(eng::Object* trans) {
    return Require(trans, "node").children();
}

bool Methods::HasChildren(eng::Object* Trans) {
    return Require(Trans, "node").childCount() > 0;
}

eng::Object* Methods::GetFirstChild(eng::Object* trans) {
    eng::Object& t = Require(trans, "node");
    return t.childCount() > 0 ? &t.child(0) : nullptr;
}

eng::Object* Methods::GetLastChild(eng::Object* trans) {
    eng::Object& t = Require(trans, "node");
    return t.childCount() > 0 ? &t.child(t.childCount() - 1) : nullptr;
}

eng::Object* Methods::GetRandomChild(eng::Object* trans) {
    eng::Object& t = Require(trans, "node");
    // Returning before the draw keeps an empty node from using up a number of the engine's
    // generator and from asking for an empty range.
    if (t.childCount() == 0) return nullptr;
    return &t.child(t.engine().random().range(0, t.childCount()));
}

eng::Object* Methods::GetChild(eng::Object* trans, int start, int end) {
    eng::Object& t = Require(trans, "node");
    // The bounds are not compared with the child count here; child() judges the drawn index, so a
    // range reaching past the children fails only on some draws.
    return &t.child(t.engine().random().range(start, end));
}

eng::Object* Methods::GetChildNumber(eng::Object* trans, int Number) {
    eng::Object& t = Require(trans, "node");
    if (Number <= 0) {
        t.engine().log().debug("Invalid Number for GetChildNumber");
        return nullptr;
    }
    // Number 1 is index 0. Only the lower bound is tested above; a number past the last child is
    // left to child().
    return &t.child(Number - 1);
}

void Methods::SetChildActive(eng::Object* trans, int Index, bool Status) {
    // Index counts from 0, unlike the number GetChildNumber takes.
    Require(trans, "node").child(Index).setActive(Status);
}

void Methods::SetAllChildrenActive(eng::Object* trans, bool Status) {
    // A copy: an activation step may reparent children.
    for (eng::Object* c : ChildrenArray(trans))
        c->setActive(Status);
}

void Methods::DeleteAllChildren(eng::Object* trans) {
    eng::Object& t = Require(trans, "node");
    // Walks a copy, since destroying a child at once can change the node's own list during the
    // loop.
    for (eng::Object* c : ChildrenArray(trans))
        t.engine().destroyNow(*c);
}

void Methods::SortChildrenByName(eng::Object* trans) {
    eng::Object& t = Require(trans, "node");
    if (t.childCount() == 0) {
        t.engine().log().debug(t.name() + " has no children to sort.");
        return;
    }
    std::vector<eng::Object*> children = t.children();
    // Stable, so children whose names compare as equal keep their present order. The sort works on
    // a copy; the node itself changes only in the loop below.
    std::stable_sort(children.begin(), children.end(),
                     [](const eng::Object* a, const eng::Object* b) {
                         return util::nameBefore(a->name(), b->name());
                     });
    // Sends each child to the last place in sorted order, so the first one sent ends up in front.
    // From C, A, B: moving A gives C, B, A, moving B gives C, A, B, and moving C gives A, B, C.
    for (eng::Object* c : children)
        c->setSiblingIndex(t.childCount() - 1);
}

std::string Methods::GetPath(eng::Component* component) {
    return pathOf(Require(component, "component").object());
}

std::vector<eng::Object*> Methods::GetAllChildrenWithName(eng::Object* trans,
                                                          std::string_view name) {
    // Capturing name by reference is sound because the predicate is used up before this call
    // returns.
    return childrenWhere(Require(trans, "node"),
                         [&](const eng::Object& c) { return c.name() == name; });
}

std::vector<eng::Object*> Methods::GetAllChildrenContainingName(eng::Object* trans,
                                                                std::string_view name) {
    return childrenWhere(Require(trans, "node"),
                         [&](const eng::Object& c) { return contains(c.name(), name); });
}

eng::Object* Methods::GetChildWithName(eng::Object* trans, std::string_view name) {
    // Of several children with the same name, the first sibling wins; GetAllChildrenWithName
    // reaches the others.
    return firstChildWhere(Require(trans, "node"),
                           [&](const eng::Object& c) { return c.name() == name; });
}

eng::Object* Methods::GetChildContainingName(eng::Object* trans, std::string_view name) {
    return firstChildWhere(Require(trans, "node"),
                           [&](const eng::Object& c) { return contains(c.name(), name); });
}

std::vector<eng::Object*> Methods::GetAllChildrenWithTag(eng::Object* trans, std::string_view tag) {
    return childrenWhere(Require(trans, "node"),
                         [&](const eng::Object& c) { return c.compareTag(tag); });
}

std::vector<eng::Object*> Methods::GetAllChildrenContainingTag(eng::Object* trans,
                                                               std::string_view tag) {
    // Compares the tag's text for a part, where GetAllChildrenWithTag leaves the whole comparison
    // to compareTag.
    return childrenWhere(Require(trans, "node"),
                         [&](const eng::Object& c) { return contains(c.tag(), tag); });
}
