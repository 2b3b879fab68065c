/*
 * Runs a small engine frame by frame and checks which lifecycle hooks run, in what order, and how
 * destroyed, moved and cloned objects behave. Recorder components append their calls to a trace
 * owned by the test, so a whole sequence is checked with one comparison of string lists. A test
 * builds objects through the scene, runs a frame, then takes the trace, which empties it for the
 * next step. Destruction has two stages: handles and lookups let go at once, while the object and
 * its hooks wait for the end of the frame. A plain reference to a destroyed object must not be
 * used after that.
 */
#include "engine/engine.h"

#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Writes "name:hook" for every hook the engine calls; a test can act in its next update.
class Recorder : public engine::Cloneable<Recorder> {
public:
    Recorder(Trace& trace, std::string name) : trace_(&trace), name_(std::move(name)) {}
    // Runs once, in the next update.
    std::function<void()> next_update;
    // Stays set after a throw, so the component throws again in each later update until the test
    // clears it.
    bool throw_in_update = false;

    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    // The note comes before the throw, so a failing update still shows in the trace.
    void update() override {
        note("update");
        if (throw_in_update)
            throw std::runtime_error("update broke");
        // The exchange empties the member before the call, so the action runs once and may itself
        // set a new next_update without losing it.
        if (next_update)
            std::exchange(next_update, nullptr)();
    }
    void late_update() override { note("late"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }

private:
    void note(const char* hook) { trace_->push_back(name_ + ":" + hook); }
    // A clone keeps the same pointer and name, so the entries of a copy look just like those of
    // its original. The trace must outlive every recorder, because on_destroy still writes to it.
    Trace* trace_;
    std::string name_;
};

// The member order matters. The trace is declared before the engine and so is destroyed after it,
// which leaves the hooks of the engine's shutdown a live vector to write to. The scene reference
// is taken from the engine and has to come after it.
class Objects : public ::testing::Test {
protected:
    void frame() { e.run_frame(1.0 / 60); }
    // The trace so far, emptied.
    Trace take() { return std::exchange(trace, {}); }
    Trace trace;
    engine::Engine e;
    engine::Scene& scene = e.scene();
};

TEST_F(Objects, HooksRunInLifecycleOrder) {
    auto& o = scene.create("o");
    auto& r = o.add_component<Recorder>(trace, "r");
    // Adding a component to an active object runs awake and enable inside the call, before any
    // frame.
    EXPECT_EQ(take(), (Trace{"r:awake", "r:enable"}));
    frame();
    EXPECT_EQ(take(), (Trace{"r:start", "r:update", "r:late"}));
    frame();
    EXPECT_EQ(take(), (Trace{"r:update", "r:late"}));

    // The frame between the two switches leaves no update in the trace, and enabling again does
    // not repeat awake or start.
    r.set_enabled(false);
    frame();
    r.set_enabled(true);
    EXPECT_EQ(take(), (Trace{"r:disable", "r:enable"}));

    // Switching the whole object gives the component the same pair of hooks as switching the
    // component itself.
    o.set_active(false);
    frame();
    o.set_active(true);
    EXPECT_EQ(take(), (Trace{"r:disable", "r:enable"}));
    frame();
    EXPECT_EQ(take(), (Trace{"r:update", "r:late"}));

    o.destroy();
    // Nothing is called inside destroy(); disable and destroy follow when the frame ends.
    EXPECT_TRUE(take().empty());
    frame();
    EXPECT_EQ(take(), (Trace{"r:disable", "r:destroy"}));
    EXPECT_EQ(scene.root_count(), 0u);
}

TEST_F(Objects, AComponentOnAnInactiveObjectWakesWhenItFirstBecomesActive) {
    auto& parent = scene.create("parent");
    parent.set_active(false);
    auto& child = parent.create_child("child");
    auto& r = child.add_component<Recorder>(trace, "r");
    // Disabled before it ever woke, so no disable hook is due: the trace is still empty after the
    // frame.
    r.set_enabled(false);
    frame();
    EXPECT_TRUE(take().empty());

    parent.set_active(true);
    EXPECT_EQ(take(), (Trace{"r:awake"}));  // awake even while disabled
    frame();
    // The frame before this ran with the component disabled and added nothing. Now enable comes at
    // once and start follows in the next frame, just ahead of the first update.
    r.set_enabled(true);
    frame();
    EXPECT_EQ(take(), (Trace{"r:enable", "r:start", "r:update", "r:late"}));
}

TEST_F(Objects, StartWaitsForTheFirstFrameTheComponentIsEnabledIn) {
    auto& o = scene.create("o");
    auto& r = o.add_component<Recorder>(trace, "r");
    // Awake and enable have already run in add_component. Disabling before the first frame leaves
    // start pending instead of dropping it, so it comes later, after the second enable.
    r.set_enabled(false);
    frame();
    EXPECT_EQ(take(), (Trace{"r:awake", "r:enable", "r:disable"}));
    r.set_enabled(true);
    frame();
    EXPECT_EQ(take(), (Trace{"r:enable", "r:start", "r:update", "r:late"}));
}

TEST_F(Objects, ADisabledComponentNeverWokenGetsNoDestroyHook) {
    auto& o = scene.create("o");
    // The inactive object is what keeps the component from waking; its own enabled flag is
    // untouched. With no awake there is no disable or destroy to pair with it.
    o.set_active(false);
    o.add_component<Recorder>(trace, "r");
    o.destroy();
    frame();
    EXPECT_TRUE(take().empty());
}

TEST_F(Objects, ObjectsCreatedDuringUpdateStartOnTheNextFrame) {
    auto& spawner = scene.create("spawner");
    auto& s = spawner.add_component<Recorder>(trace, "s");
    frame();
    take();
    // The new component wakes inside the spawner's update, which is why its awake and enable stand
    // between s:update and s:late. It gets no late update in that frame.
    s.next_update = [&] { scene.create("new").add_component<Recorder>(trace, "n"); };
    frame();
    EXPECT_EQ(take(), (Trace{"s:update", "n:awake", "n:enable", "s:late"}));
    frame();
    // The pending start runs ahead of all updates of the frame, even that of the older spawner.
    EXPECT_EQ(take(), (Trace{"n:start", "s:update", "n:update", "s:late", "n:late"}));
}

TEST_F(Objects, AnObjectDestroyedDuringUpdateGetsNoMoreCallsAndGoesAtTheEndOfTheFrame) {
    // The killer is created first so that its update comes before the victim's. The missing
    // v:update then shows that a call still due in the same frame was dropped.
    auto& killer = scene.create("killer");
    auto& k = killer.add_component<Recorder>(trace, "k");
    auto& parent = scene.create("parent");
    auto& victim = parent.create_child("victim");
    victim.add_component<Recorder>(trace, "v");
    frame();
    take();

    engine::Handle<engine::Object> seen = victim;
    bool empty_at_once = false;
    k.next_update = [&] {
        victim.destroy();
        // Read inside the update, since after the frame the handle would be empty in any case and
        // would prove nothing about the moment of destruction.
        empty_at_once = !seen;
    };
    frame();
    EXPECT_TRUE(empty_at_once);
    EXPECT_EQ(take(), (Trace{"k:update", "k:late", "v:disable", "v:destroy"}));
    EXPECT_EQ(parent.child_count(), 0u);
}

TEST_F(Objects, HandlesGoEmptyAtDestroyWhileTheObjectLastsTheFrame) {
    auto& parent = scene.create("parent");
    auto& child = parent.create_child("child");
    auto& r = child.add_component<Recorder>(trace, "r");
    engine::Handle<engine::Object> to_child = child;
    engine::Handle<engine::Object> to_parent = parent;
    engine::Handle<Recorder> to_component = r;
    // A handle to a derived component converts to one of its base and must go empty along with it.
    engine::Handle<engine::Component> as_base = to_component;

    // Only the parent is destroyed, yet the handles to the child and to the child's component must
    // go empty too.
    parent.destroy();
    EXPECT_FALSE(to_child);
    EXPECT_FALSE(to_parent);
    EXPECT_FALSE(to_component);
    EXPECT_FALSE(as_base);
    EXPECT_EQ(to_child.get(), nullptr);
    // Still there for the rest of the frame, so loops over children stay valid.
    EXPECT_EQ(parent.child_count(), 1u);
    // The references parent and child are still usable here because no frame has run since
    // destroy(). Lookups by name already skip both objects.
    EXPECT_TRUE(child.is_destroyed());
    EXPECT_EQ(parent.find_child("child"), nullptr);
    EXPECT_EQ(scene.find("parent"), nullptr);
    frame();
    EXPECT_EQ(scene.root_count(), 0u);
    // Asking a handle stays valid after the object itself is gone, unlike using the reference.
    EXPECT_FALSE(to_child);
}

TEST_F(Objects, DestroyingChildrenWhileLoopingOverThemIsSafe) {
    auto& parent = scene.create("parent");
    for (int i = 0; i < 5; ++i)
        parent.create_child("c" + std::to_string(i));
    // The count stays 5 during the loop, so i reaches 0, 2 and 4 and leaves c1 and c3. If
    // destroy() removed children at once, the rest would shift down: c0 and c3 would go, the loop
    // would end early, and three would remain.
    for (std::size_t i = 0; i < parent.child_count(); ++i) {
        if (i % 2 == 0)
            parent.child(i).destroy();
    }
    frame();
    ASSERT_EQ(parent.child_count(), 2u);
    EXPECT_EQ(parent.child(0).name(), "c1");
    EXPECT_EQ(parent.child(1).name(), "c3");
}

TEST_F(Objects, ARemovedComponentIsGoneAtOnceAndHookedAtTheEndOfTheFrame) {
    auto& o = scene.create("o");
    o.add_component<Recorder>(trace, "r");
    frame();
    take();
    EXPECT_TRUE(o.remove_component<Recorder>());
    EXPECT_EQ(o.get_component<Recorder>(), nullptr);
    // A second removal finds nothing and returns false, although the first component's hooks have
    // not run yet.
    EXPECT_FALSE(o.remove_component<Recorder>());
    frame();
    EXPECT_EQ(take(), (Trace{"r:disable", "r:destroy"}));
    EXPECT_EQ(o.component_count(), 0u);
}

TEST_F(Objects, AThrowingHookIsLoggedAndOtherComponentsGoOn) {
    // Created before any hook can throw, so that it captures both exceptions.
    testing_support::CapturedLog log;
    auto& o = scene.create("o");
    auto& bad = o.add_component<Recorder>(trace, "bad");
    o.add_component<Recorder>(trace, "good");
    bad.throw_in_update = true;
    frame();
    frame();
    // The throwing component was added first, so its failure comes ahead of the good one in each
    // frame. Two logged exceptions in two frames also show that a throw does not disable the
    // component.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "good:update"), 2);
    EXPECT_EQ(log.count(engine::LogKind::Exception), 2);
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "update broke"));
}

TEST_F(Objects, ActiveInHierarchyFollowsEveryAncestor) {
    auto& a = scene.create("a");
    auto& b = a.create_child("b");
    auto& c = b.create_child("c");
    b.set_active(false);
    EXPECT_TRUE(a.active_in_hierarchy());
    EXPECT_FALSE(c.active_in_hierarchy());
    // The object's own flag stays true; only the combined state follows the inactive ancestor.
    // That is why moving c under a makes it active again without a call to set_active.
    EXPECT_TRUE(c.active_self());
    c.set_parent(&a);
    EXPECT_TRUE(c.active_in_hierarchy());
    c.set_parent(&b);
    EXPECT_FALSE(c.active_in_hierarchy());
    b.set_active(true);
    EXPECT_TRUE(c.active_in_hierarchy());
}

// Moves another object elsewhere the moment it is enabled.
class MovesChild : public engine::Cloneable<MovesChild> {
public:
    engine::Object* child = nullptr;
    engine::Object* to = nullptr;
    // Both pointers must be set before the component is enabled, since the hook follows child
    // without a check.
    void on_enable() override { child->set_parent(to); }
};

TEST_F(Objects, ASiblingMovedAwayByAnEnableHookTakesItsNewParentsState) {
    auto& parent = scene.create("parent");
    // Inactive from the start, so that adding MovesChild does not run its enable hook while its
    // pointers are still null.
    parent.set_active(false);
    auto& first = parent.create_child("first");
    auto& second = parent.create_child("second");
    second.add_component<Recorder>(trace, "second");
    auto& elsewhere = scene.create("elsewhere");
    elsewhere.set_active(false);
    auto& mover = first.add_component<MovesChild>();
    mover.child = &second;
    mover.to = &elsewhere;

    // Activation reaches first, whose hook moves second away while the parent's children are still
    // being activated. The empty trace shows that second was not woken as a child of its old
    // parent.
    parent.set_active(true);
    EXPECT_EQ(second.parent(), &elsewhere);
    EXPECT_FALSE(second.active_in_hierarchy());
    EXPECT_TRUE(take().empty());
}

TEST_F(Objects, SiblingOrderCanBeReadAndChanged) {
    auto& p = scene.create("p");
    for (const char* name : {"a", "b", "c", "d"})
        p.create_child(name);
    auto names = [&] {
        std::string out;
        for (std::size_t i = 0; i < p.child_count(); ++i)
            out += p.child(i).name();
        return out;
    };
    engine::Object& a = *p.find_child("a");
    engine::Object& d = *p.find_child("d");
    a.set_as_last_sibling();
    EXPECT_EQ(names(), "bcda");
    d.set_as_first_sibling();
    EXPECT_EQ(names(), "dbca");
    // The index is the final position: from "dbca", moving a to 1 gives "dabc".
    a.set_sibling_index(1);
    EXPECT_EQ(names(), "dabc");
    EXPECT_EQ(a.sibling_index(), 1u);
    // An index past the end is clamped, so 99 puts d last.
    d.set_sibling_index(99);
    EXPECT_EQ(names(), "abcd");
    // A root has a sibling index too, counted among the scene's roots.
    EXPECT_EQ(p.sibling_index(), 0u);
}

TEST_F(Objects, ReparentingMovesToTheEndAndRefusesCycles) {
    testing_support::CapturedLog log;
    auto& a = scene.create("a");
    auto& b = a.create_child("b");
    auto& c = b.create_child("c");
    auto& d = scene.create("d");
    d.create_child("first");
    EXPECT_TRUE(c.set_parent(&d));
    EXPECT_EQ(c.parent(), &d);
    EXPECT_EQ(c.sibling_index(), 1u);
    EXPECT_EQ(b.child_count(), 0u);

    // b is a child of a, so this would close a loop. Each refusal returns false, logs one error
    // and leaves a where it was.
    EXPECT_FALSE(a.set_parent(&b));
    EXPECT_FALSE(a.set_parent(&a));
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);

    EXPECT_TRUE(b.set_parent(nullptr));
    EXPECT_EQ(scene.root_count(), 3u);
    // A null parent makes b a root, placed behind a and d, hence index 2.
    EXPECT_EQ(&scene.root(2), &b);
}

TEST_F(Objects, FindFollowsPathsAndSkipsWhatIsDestroyed) {
    auto& ui = scene.create("ui");
    auto& page = ui.create_child("page");
    auto& button = page.create_child("button");
    auto& label = button.create_child("label");
    page.set_active(false);

    // A search from an object goes through inactive children, here the page, while the scene's
    // search further down does not.
    EXPECT_EQ(ui.find("page/button/label"), &label);
    EXPECT_EQ(ui.find("page"), &page);
    EXPECT_EQ(ui.find("page/missing/label"), nullptr);
    // An empty step between two slashes matches no child, and an empty path does not mean the
    // object itself.
    EXPECT_EQ(ui.find("page//label"), nullptr);
    EXPECT_EQ(ui.find(""), nullptr);
    EXPECT_EQ(page.find_child("button"), &button);

    // The scene-wide search sees only active objects, like paths from a root.
    EXPECT_EQ(scene.find("ui"), &ui);
    EXPECT_EQ(scene.find("label"), nullptr);
    EXPECT_EQ(scene.find("ui/page/button"), nullptr);
    page.set_active(true);
    EXPECT_EQ(scene.find("label"), &label);
    EXPECT_EQ(scene.find("ui/page/button/label"), &label);

    // Depth first in sibling order: a deeper match under an earlier sibling wins.
    auto& other = ui.create_child("label");
    EXPECT_EQ(scene.find("label"), &label);
    // No frame runs after this, so the button is still in the tree; the search must skip it
    // together with the label under it.
    button.destroy();
    EXPECT_EQ(scene.find("label"), &other);
    EXPECT_EQ(ui.find("page/button"), nullptr);
}

// Looks for its object's child "part" when it wakes, as prefabs do.
class FindsPart : public engine::Cloneable<FindsPart> {
public:
    int value = 0;
    // Found again in each awake, so a clone ends up with its own child rather than a pointer into
    // the original.
    engine::Object* part = nullptr;
    void awake() override { part = object().find_child("part"); }
};

class NotCopyable : public engine::Component {
public:
    // A null result tells the engine that this component cannot be copied. The clone is then made
    // without it and an error is logged.
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

TEST_F(Objects, CloneCopiesTheSubtreeAndComponentsAndWakesThemAfterwards) {
    testing_support::CapturedLog log;
    auto& original = scene.create("bottle");
    // Wakes at once, before the child exists, so the original's own pointer is null. The clone's
    // pointer to its part can therefore come only from the clone's own awake.
    original.add_component<FindsPart>().value = 7;
    original.add_component<NotCopyable>();
    auto& part = original.create_child("part");
    part.add_component<Recorder>(trace, "part");
    part.create_child("hidden").set_active(false);
    // Destroyed but still in the child list, as no frame has run. The copy must leave it out,
    // hence the single child expected below.
    original.create_child("dying").destroy();
    auto& shelf = scene.create("shelf");
    take();

    auto& copy = scene.instantiate(original, &shelf);
    EXPECT_EQ(copy.parent(), &shelf);
    EXPECT_EQ(copy.name(), "bottle");
    ASSERT_EQ(copy.child_count(), 1u);
    engine::Object& copied_part = copy.child(0);
    EXPECT_EQ(copied_part.name(), "part");
    ASSERT_EQ(copied_part.child_count(), 1u);
    EXPECT_FALSE(copied_part.child(0).active_self());

    auto* finder = copy.get_component<FindsPart>();
    ASSERT_NE(finder, nullptr);
    EXPECT_NE(finder, original.get_component<FindsPart>());
    EXPECT_EQ(finder->value, 7);
    EXPECT_EQ(finder->part, &copied_part);  // the whole copy existed when it woke
    EXPECT_EQ(copy.get_component<NotCopyable>(), nullptr);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "cannot be cloned"));
    EXPECT_EQ(take(), (Trace{"part:awake", "part:enable"}));

    // The copy lives on its own: destroying the original leaves it running.
    original.destroy();
    frame();
    // Both recorders write "part", so the source shows only in the order. Start, update and late
    // come from the copy. The last two come from the original, which was destroyed before its
    // first frame and so never started.
    EXPECT_EQ(take(),
              (Trace{"part:start", "part:update", "part:late", "part:disable", "part:destroy"}));
    EXPECT_EQ(scene.root_count(), 1u);
}

TEST_F(Objects, ACloneUnderAnInactiveParentWaitsToWake) {
    auto& original = scene.create("original");
    original.add_component<Recorder>(trace, "r");
    auto& hidden = scene.create("hidden");
    // Set before cloning, so the copy is born inactive and its hooks wait for the parent.
    hidden.set_active(false);
    take();
    auto& copy = scene.instantiate(original, &hidden);
    EXPECT_TRUE(take().empty());
    hidden.set_active(true);
    EXPECT_EQ(take(), (Trace{"r:awake", "r:enable"}));
    EXPECT_TRUE(copy.active_in_hierarchy());
}

TEST_F(Objects, LoadSceneKeepsPersistentRootsWithTheirChildren) {
    testing_support::CapturedLog log;
    auto& kept = scene.create("kept");
    kept.dont_destroy_on_load();
    kept.create_child("kept child");
    auto& level = scene.create("level");
    auto& wish = level.create_child("wish");
    // The call on a child logs a warning and has no effect, so wish goes with its level.
    wish.dont_destroy_on_load();  // only roots are kept
    EXPECT_EQ(log.count(engine::LogKind::Warning), 1);
    engine::Handle<engine::Object> to_level = level;

    scene.load_scene();
    // Loading empties the handle at once; the root itself leaves the list in the frame that
    // follows.
    EXPECT_FALSE(to_level);
    frame();
    ASSERT_EQ(scene.root_count(), 1u);
    EXPECT_EQ(&scene.root(0), &kept);
    EXPECT_NE(kept.find_child("kept child"), nullptr);
    EXPECT_EQ(scene.find("wish"), nullptr);
}

TEST_F(Objects, ACreatedChildOfADyingParentGoesWithIt) {
    auto& parent = scene.create("parent");
    parent.destroy();
    // Creating under a destroyed parent still returns a usable object, but one that counts as
    // destroyed from birth, so its component does not wake and gets no hooks.
    auto& late = parent.create_child("late");
    late.add_component<Recorder>(trace, "r");
    EXPECT_TRUE(late.is_destroyed());
    frame();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(scene.root_count(), 0u);
}

// Does without the fixture because the engine has to end inside the test while the trace lives on
// to be read.
TEST(ObjectTeardown, EngineShutdownDestroysEveryObjectWithItsHooks) {
    Trace trace;
    {
        engine::Engine e;
        auto& kept = e.scene().create("kept");
        kept.dont_destroy_on_load();
        kept.add_component<Recorder>(trace, "kept");
        e.scene().create("plain").create_child("child").add_component<Recorder>(trace, "child");
        e.run_frame(1.0 / 60);
        // Drops everything up to the shutdown, so what is left comes from the engine's destructor
        // alone. The mark that keeps a root across scene loads does not spare it here.
        trace.clear();
    }
    EXPECT_EQ(trace, (Trace{"kept:disable", "kept:destroy", "child:disable", "child:destroy"}));
}

}  // namespace
