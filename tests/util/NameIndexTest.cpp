/*
 * Tests util::NameIndex, which maps names to 16-bit values and keeps the first value given for
 * each name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/NameIndex.h"

TEST(NameIndex, KeepsTheFirstValueOfEveryName) {
  util::NameIndex index;
  EXPECT_FALSE(index.find("a"));
  EXPECT_EQ(index.insert("a", 1), std::make_pair(std::uint16_t(1), true));
  EXPECT_EQ(index.insert("", 2), std::make_pair(std::uint16_t(2), true));
  // A repeated name returns the stored value 1 with false, and 3 is dropped.
  EXPECT_EQ(index.insert("a", 3), std::make_pair(std::uint16_t(1), false));
  EXPECT_EQ(index.find("a"), 1);
  EXPECT_EQ(index.find(""), 2);
  EXPECT_FALSE(index.find("ab"));
  EXPECT_EQ(index.size(), 2u);
}

// Growing rehashes every name; all must still be found, with their values.
TEST(NameIndex, FindsEveryNameAfterGrowing) {
  std::vector<std::string> names;
  // 70000 names pass the uint16_t range, so name i stores i modulo 65536, which the check casts
  // the same way.
  for (int i = 0; i < 70000; ++i) names.push_back("uni" + std::to_string(i));
  util::NameIndex index;
  for (std::size_t i = 0; i < names.size(); ++i) index.insert(names[i], std::uint16_t(i));
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(index.find(names[i]), std::uint16_t(i)) << names[i];
  EXPECT_FALSE(index.find("uni70000"));
}
