#include "util/CountedPointer.h"

#include <gtest/gtest.h>

namespace {

struct Base {
  virtual ~Base() = default;
};

struct Derived : Base {
  explicit Derived(int *destroyed) : destroyed(destroyed) {}
  ~Derived() override { ++*destroyed; }
  int *destroyed;
};

}  // namespace

TEST(CountedPointer, DestroysThroughTheBaseWhenTheLastReferenceGoes) {
  int destroyed = 0;
  {
    util::CountedPointer<Base> base;
    {
      auto derived = util::makeCounted<Derived>(&destroyed);
      base = derived;
      EXPECT_EQ(base.useCount(), 2);
      EXPECT_TRUE(base == derived);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(base.useCount(), 1);
    auto back = base.dynamicCast<Derived>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back == base);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(CountedPointer, EmptyReferencesHoldNoRecord) {
  util::CountedPointer<Base> empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.useCount(), 0);
  EXPECT_TRUE(empty == nullptr);
  EXPECT_FALSE(empty.dynamicCast<Derived>());
}
