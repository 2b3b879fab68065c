/*
 * Tests a pool that copies a template object under a parent and hands released items out again,
 * last in, first out. MakePool builds it with or without the get and release callbacks, which
 * write serials into the fixture so that the order of calls can be checked. Serials follow the
 * order of creation from 1, and made_ shows whether an item was copied or reused.
 */
#include "framework/object_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/captured_log.h"

namespace {

using game::SimpleObjectPool;

class Bottle : public engine::Cloneable<Bottle> {
public:
    bool shown = true;
    int serial = 0;
};

class ObjectPoolTest : public ::testing::Test {
protected:
    // The template must have its Bottle before the first copy, because the create callback looks
    // the component up on the copy and uses it unchecked.
    ObjectPoolTest() { template_.add_component<Bottle>(); }

    // The callbacks capture the fixture, so a pool must not outlive the test that made it.
    SimpleObjectPool<Bottle*> MakePool(bool callbacks) {
        auto create = [this](engine::Object& copy) {
            auto* bottle = copy.get_component<Bottle>();
            bottle->serial = ++made_;
            return bottle;
        };
        if (!callbacks)
            return SimpleObjectPool<Bottle*>(2, &parent_, template_, create);
        return SimpleObjectPool<Bottle*>(
            2, &parent_, template_, create,
            [this](Bottle*& b) {
                b->shown = true;
                gets_.push_back(b->serial);
            },
            [this](Bottle*& b) {
                b->shown = false;
                releases_.push_back(b->serial);
            });
    }

    engine::Engine engine_;
    engine::Object& parent_ = engine_.scene().create("BottleRoot");
    engine::Object& template_ = engine_.scene().create("BottleTemplate");
    int made_ = 0;
    std::vector<int> gets_;
    std::vector<int> releases_;
};

TEST_F(ObjectPoolTest, NewItemsAreCopiesUnderTheParentWithoutOnGet) {
    auto pool = MakePool(true);
    Bottle* a = pool.Get();
    Bottle* b = pool.Get();
    EXPECT_NE(a, b);
    EXPECT_EQ(made_, 2);
    EXPECT_TRUE(gets_.empty());
    EXPECT_EQ(parent_.child_count(), 2u);
    EXPECT_EQ(a->object().parent(), &parent_);
    EXPECT_EQ(a->object().name(), "BottleTemplate");
}

TEST_F(ObjectPoolTest, LastReleasedIsHandedOutFirst) {
    auto pool = MakePool(true);
    Bottle* a = pool.Get();
    Bottle* b = pool.Get();
    pool.Release(a);
    pool.Release(b);
    EXPECT_FALSE(a->shown);
    EXPECT_EQ(releases_, (std::vector<int>{1, 2}));
    EXPECT_EQ(pool.Get(), b);
    EXPECT_TRUE(b->shown);
    EXPECT_EQ(pool.Get(), a);
    // The get callback runs on reuse only: b, serial 2, comes back first, then a, serial 1, and
    // made_ stays at 2.
    EXPECT_EQ(gets_, (std::vector<int>{2, 1}));
    EXPECT_EQ(made_, 2);
}

TEST_F(ObjectPoolTest, KeepsEveryReleaseBeyondItsCapacityAndTrustsTheCaller) {
    auto pool = MakePool(false);
    std::vector<Bottle*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(pool.Get());
    for (Bottle* b : items)
        pool.Release(b);
    // The 2 given to the pool is no upper limit: all five items are kept.
    EXPECT_EQ(pool.FreeCount(), 5);
    for (int i = 0; i < 5; ++i)
        pool.Get();
    EXPECT_EQ(made_, 5);
    EXPECT_TRUE(items[0]->shown);  // no callbacks: items come back unchanged

    // A second release of the same item is not detected. The pool then hands it to two callers, so
    // each item must be released just once per Get.
    pool.Release(items[0]);
    pool.Release(items[0]);
    EXPECT_EQ(pool.Get(), items[0]);
    EXPECT_EQ(pool.Get(), items[0]);
}

TEST_F(ObjectPoolTest, LostTemplateGivesNoItemAndALogLine) {
    testing_support::CapturedLog log;
    auto pool = MakePool(false);
    template_.destroy();
    // Callers must be ready for a null item once the template is gone.
    EXPECT_EQ(pool.Get(), nullptr);
    EXPECT_EQ(log.count(engine::LogKind::Error), 1);
}

}  // namespace
