/*
 * Checks the Methods helpers that list, pick, search, switch, sort and delete an object's
 * children, and the one that builds an object's path. Each test builds a small tree under root and
 * usually compares names, with a second object left childless for the empty case. Apart from the
 * path, the helpers work on direct children, so many tests add grandchildren that would change the
 * result if they were visited. The error rules are shared: a null node is a MissingObjectError and
 * an index outside the children an IndexError, while a search without a match returns null or an
 * empty list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/QuietEngine.h"
#include "util/Methods.h"

namespace {

using eng::Object;

// Reduces objects to their names in the same order, so a failed comparison prints something
// readable.
std::vector<std::string> namesOf(const std::vector<Object*>& objects) {
    std::vector<std::string> out;
    for (auto* o : objects)
        out.push_back(o->name());
    return out;
}

using Names = std::vector<std::string>;

class MethodsHierarchy : public ::testing::Test {
  protected:
    // Appends a child, so the order of the calls is the sibling order that the tests expect.
    Object& add(const std::string& name, Object& parent, const std::string& tag = "Untagged") {
        Object& o = engine.createObject(name, &parent);
        o.setTag(tag);
        return o;
    }

    // Must come before the objects, which are created from it during member initialization.
    eng::Engine engine{test::quietConfig()};
    Object& root = engine.createObject("Level");
    Object& empty = engine.createObject("Empty");
};

TEST_F(MethodsHierarchy, ChildrenInSiblingOrder) {
    add("A", root);
    Object& b = add("B", root);
    add("Deep", b);
    EXPECT_EQ(namesOf(Methods::ChildrenArray(&root)), (Names{"A", "B"}));
    EXPECT_EQ(namesOf(Methods::ChildrenList(&root)), (Names{"A", "B"}));
    EXPECT_TRUE(Methods::HasChildren(&root));
    EXPECT_FALSE(Methods::HasChildren(&empty));
    EXPECT_EQ(Methods::GetFirstChild(&root)->name(), "A");
    EXPECT_EQ(Methods::GetLastChild(&root)->name(), "B");
}

// Asking for the first, last or random child of a childless object is a normal question answered
// with null, unlike asking for an explicit index.
TEST_F(MethodsHierarchy, NoChildrenGivesNone) {
    EXPECT_EQ(Methods::GetFirstChild(&empty), nullptr);
    EXPECT_EQ(Methods::GetLastChild(&empty), nullptr);
    EXPECT_EQ(Methods::GetRandomChild(&empty), nullptr);
    EXPECT_TRUE(Methods::ChildrenArray(&empty).empty());
}

TEST_F(MethodsHierarchy, RandomChildrenStayInTheirRange) {
    for (const char* n : {"A", "B", "C", "D"})
        add(n, root);
    // Fifty draws make a wrong bound very likely to show, though no particular child is required
    // to turn up.
    for (int i = 0; i < 50; ++i) {
        Object* any = Methods::GetRandomChild(&root);
        ASSERT_NE(any, nullptr);
        EXPECT_EQ(any->parent(), &root);
        // The upper bound is exclusive: 1 and 3 allow indexes 1 and 2, which are B and C. With 2
        // and 3 only C is left.
        Object* mid = Methods::GetChild(&root, 1, 3);
        EXPECT_TRUE(mid->name() == "B" || mid->name() == "C") << mid->name();
    }
    EXPECT_EQ(Methods::GetChild(&root, 2, 3)->name(), "C");
}

TEST_F(MethodsHierarchy, GetChildNumberCountsFromOne) {
    add("A", root);
    add("B", root);
    EXPECT_EQ(Methods::GetChildNumber(&root, 1)->name(), "A");
    EXPECT_EQ(Methods::GetChildNumber(&root, 2)->name(), "B");
    // Numbers below one are reported in the log and give null. A number above the count is an
    // IndexError instead, as the next test shows.
    for (int bad : {0, -1}) {
        // Emptied on each pass so that the count of one covers this call alone.
        engine.log().clearEntries();
        EXPECT_EQ(Methods::GetChildNumber(&root, bad), nullptr);
        ASSERT_EQ(engine.log().entries().size(), 1u);
        EXPECT_EQ(engine.log().entries()[0].text, "Invalid Number for GetChildNumber");
        EXPECT_EQ(engine.log().entries()[0].level, eng::LogLevel::Debug);
    }
}

TEST_F(MethodsHierarchy, IndexesOutsideTheChildrenAreIndexErrors) {
    add("A", root);
    add("B", root);
    // Stored as functions so that each call runs inside its own EXPECT_THROW. root has two
    // children, so number 3 and index 2 are the first values past the end.
    const std::vector<std::pair<const char*, std::function<void()>>> calls{
        {"GetChildNumber above the count", [&] { Methods::GetChildNumber(&root, 3); }},
        {"GetChild past the end", [&] { Methods::GetChild(&root, 2, 3); }},
        {"GetChild before the start", [&] { Methods::GetChild(&root, -1, 0); }},
        {"GetChild without children", [&] { Methods::GetChild(&empty, 0, 1); }},
        {"SetChildActive past the end", [&] { Methods::SetChildActive(&root, 2, false); }},
        {"SetChildActive negative", [&] { Methods::SetChildActive(&root, -1, false); }},
    };
    for (const auto& [what, call] : calls)
        EXPECT_THROW(call(), eng::IndexError) << what;
}

TEST_F(MethodsHierarchy, AbsentNodesAreMissingObjectErrors) {
    // A typed null, which lets the calls below pick the Object overload where there is a choice.
    Object* none = nullptr;
    const std::vector<std::function<void()>> calls{
        [&] { Methods::ChildrenArray(none); },
        [&] { Methods::ChildrenList(none); },
        [&] { Methods::HasChildren(none); },
        [&] { Methods::GetFirstChild(none); },
        [&] { Methods::GetLastChild(none); },
        [&] { Methods::GetRandomChild(none); },
        [&] { Methods::GetChild(none, 0, 1); },
        [&] { Methods::GetChildNumber(none, 1); },
        [&] { Methods::SetChildActive(none, 0, true); },
        [&] { Methods::SetAllChildrenActive(none, true); },
        [&] { Methods::DeleteAllChildren(none); },
        [&] { Methods::SortChildrenByName(none); },
        [&] { Methods::GetPath(nullptr); },
        [&] { Methods::GetAllChildrenWithName(none, "a"); },
        [&] { Methods::GetAllChildrenContainingName(none, "a"); },
        [&] { Methods::GetChildWithName(none, "a"); },
        [&] { Methods::GetChildContainingName(none, "a"); },
        [&] { Methods::GetAllChildrenWithTag(none, "a"); },
        [&] { Methods::GetAllChildrenContainingTag(none, "a"); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_THROW(calls[i](), eng::MissingObjectError) << "call " << i;
}

TEST_F(MethodsHierarchy, ActiveFlagsOfChildren) {
    Object& a = add("A", root);
    Object& b = add("B", root);
    Object& deep = add("Deep", b);
    // Index 1 is B, as indexes count from zero here, unlike in GetChildNumber.
    Methods::SetChildActive(&root, 1, false);
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    // Switches Deep off first. The call on root then turns A and B on, and Deep would be on again
    // if the helper went deeper than one level.
    Methods::SetAllChildrenActive(&b, false);
    Methods::SetAllChildrenActive(&root, true);
    EXPECT_TRUE(a.activeSelf());
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(deep.activeSelf());  // a grandchild is not a child
}

TEST_F(MethodsHierarchy, DeleteAllChildrenDestroysAtOnce) {
    engine.runFrame();  // the clock runs; the deletion must not wait for the end of the frame
    // Weak handles, which turn false once their object is gone, so they can be checked after the
    // deletion.
    eng::Ref<Object> a = &add("A", root);
    eng::Ref<Object> b = &add("B", root);
    eng::Ref<Object> deep = &add("Deep", *b);
    Methods::DeleteAllChildren(&root);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(deep);
    EXPECT_EQ(root.childCount(), 0);
    Methods::DeleteAllChildren(&empty);
}

TEST_F(MethodsHierarchy, SearchesByNameAndTagSeeDirectChildrenOnly) {
    // Two children share the name "Glass", so the list searches must return both and the single
    // search the first.
    Object& glass = add("Glass", root, "GlassParent");
    add("GlassLid", root, "Lid");
    add("Tap", root, "Tap");
    add("Glass", root, "GlassParent");
    // Grandchildren that would match every search.
    add("Glass", glass, "GlassParent");
    add("GlassLid", glass, "Lid");

    struct Case {
        const char* what;
        std::function<std::vector<Object*>()> search;
        Names out;
    };
    // The exact searches respect letter case and the whole text: "glass" finds nothing, and tag
    // "Glass" does not match "GlassParent". An empty fragment is contained in every name and
    // returns all four children. Tag fragment "a" matches "GlassParent" and "Tap" but not "Lid".
    const std::vector<Case> cases{
        {"with name",
         [&] { return Methods::GetAllChildrenWithName(&root, "Glass"); },
         {"Glass", "Glass"}},
        {"with name none", [&] { return Methods::GetAllChildrenWithName(&root, "glass"); }, {}},
        {"containing name",
         [&] { return Methods::GetAllChildrenContainingName(&root, "Lid"); },
         {"GlassLid"}},
        {"containing empty",
         [&] { return Methods::GetAllChildrenContainingName(&root, ""); },
         {"Glass", "GlassLid", "Tap", "Glass"}},
        {"with tag", [&] { return Methods::GetAllChildrenWithTag(&root, "Lid"); }, {"GlassLid"}},
        {"with tag exact", [&] { return Methods::GetAllChildrenWithTag(&root, "Glass"); }, {}},
        {"containing tag",
         [&] { return Methods::GetAllChildrenContainingTag(&root, "a"); },
         {"Glass", "Tap", "Glass"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(c.search()), c.out) << c.what;

    EXPECT_EQ(Methods::GetChildWithName(&root, "Glass"), &glass);
    EXPECT_EQ(Methods::GetChildWithName(&root, "Lid"), nullptr);
    EXPECT_EQ(Methods::GetChildContainingName(&root, "Lid")->name(), "GlassLid");
    EXPECT_EQ(Methods::GetChildContainingName(&root, "Nothing"), nullptr);
    // Only a grandchild is named so.
    add("Hidden", glass);
    EXPECT_EQ(Methods::GetChildWithName(&root, "Hidden"), nullptr);
    EXPECT_EQ(Methods::GetChildContainingName(&root, "Hid"), nullptr);
}

TEST_F(MethodsHierarchy, SortChildrenByNameIsAlphabeticalWhateverTheCaseAndTheMachinesLocale) {
    // Plain byte order would put "B" and "C" before "a", so the expected order shows that case is
    // ignored.
    for (const char* n : {"B", "a", "C"})
        add(n, root);
    // This is B, taken before the sort moves it to index 1. The reference still names the same
    // object afterwards.
    Object& first = root.child(0);
    add("z", first);
    add("y", first);
    Methods::SortChildrenByName(&root);
    EXPECT_EQ(namesOf(root.children()), (Names{"a", "B", "C"}));
    EXPECT_EQ(namesOf(first.children()), (Names{"z", "y"}));  // grandchildren stay as they were
}

TEST_F(MethodsHierarchy, SortingNoChildrenOnlyLogs) {
    // Leaves only what the sort itself logs, so that exactly one entry can be expected.
    engine.log().clearEntries();
    Methods::SortChildrenByName(&empty);
    ASSERT_EQ(engine.log().entries().size(), 1u);
    EXPECT_EQ(engine.log().entries()[0].text, "Empty has no children to sort.");
}

// GetPath takes a component, so the objects need one to be asked about.
class Marker : public eng::Component {};

TEST_F(MethodsHierarchy, GetPathFromTheRoot) {
    Object& glass = add("Glass", root);
    Object& lid = add("Lid", glass);
    // The path starts with a slash and includes the root and the component's own object; the
    // component's type does not appear in it.
    EXPECT_EQ(Methods::GetPath(&lid.add<Marker>()), "/Level/Glass/Lid");
    EXPECT_EQ(Methods::GetPath(&root.add<Marker>()), "/Level");
}

}  // namespace
