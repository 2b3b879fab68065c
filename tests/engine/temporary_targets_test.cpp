#include "engine/temporary_targets.h"

#include <gtest/gtest.h>

namespace {

TEST(TemporaryTargets, AGivenBackTargetOfTheSizeIsLentAgain) {
    engine::TemporaryTargets pool;
    auto a = pool.get(64, 64);
    auto b = pool.get(64, 64);
    EXPECT_NE(a, b);
    pool.release(a);
    EXPECT_EQ(pool.get(64, 64, engine::TextureFilter::Nearest), a);
    EXPECT_EQ(a->texture()->filter(), engine::TextureFilter::Nearest);
    // Another size is a new target; a free one of the wrong size waits.
    pool.release(b);
    auto c = pool.get(32, 16);
    EXPECT_NE(c, b);
    EXPECT_EQ(c->width(), 32);
    EXPECT_EQ(pool.lent(), 2);
    EXPECT_EQ(pool.made(), 3);
    // Giving back twice, or a target it never lent, changes nothing.
    pool.release(c);
    pool.release(c);
    pool.release(engine::RenderTarget::create(8, 8));
    EXPECT_EQ(pool.lent(), 1);
    EXPECT_EQ(pool.made(), 3);
}

}  // namespace
