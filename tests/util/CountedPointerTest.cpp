/*
 * Tests util::CountedPointer's reference counting: an object reached through base and derived
 * references is destroyed once, when the last reference goes, whether made by makeCounted or
 * adopted from new. Derived counts its destruction in an int of the test, checked after the inner
 * scopes close; Refused throws from its constructor.
 */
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

struct Refused {
  Refused() { throw 1; }
};

}  // namespace

TEST(CountedPointer, DestroysThroughTheBaseWhenTheLastReferenceGoes) {
  int destroyed = 0;
  {
    util::CountedPointer<Base> base;
    {
      auto derived = util::makeCounted<Derived>(&destroyed);
      // Converting to the base type shares the same record, so both references count two.
      base = derived;
      EXPECT_EQ(base.useCount(), 2);
      EXPECT_TRUE(base == derived);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(base.useCount(), 1);
    // dynamicCast returns another reference to the same record, which compares equal to base.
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

TEST(CountedPointer, MadeAndAdoptedObjectsAreDestroyedOnceThroughAnyReference) {
  using Make = util::CountedPointer<Base> (*)(int *);
  const Make makes[] = {
      [](int *destroyed) { return util::CountedPointer<Base>(util::makeCounted<Derived>(destroyed)); },
      [](int *destroyed) { return util::CountedPointer<Base>(new Derived(destroyed)); },
  };
  for (Make make : makes) {
    int destroyed = 0;
    {
      util::CountedPointer<Base> base = make(&destroyed);
      util::CountedPointer<Derived> derived = base.dynamicCast<Derived>();
      // After reset only derived holds the object, so its count is one and nothing is destroyed
      // yet.
      base.reset();
      EXPECT_EQ(destroyed, 0);
      EXPECT_EQ(derived.useCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
  }
}

// The memory made for the object goes with the exception; the sanitizer
// build reports it otherwise.
TEST(CountedPointer, AThrowingConstructorLeaksNothing) { EXPECT_THROW(util::makeCounted<Refused>(), int); }
