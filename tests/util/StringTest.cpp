/*
 * Tests util::String as a byte string whose buffer copies share and which grows in rounded steps;
 * each test builds strings from literals or std::string and checks length, capacity, sharing or
 * formatted text against fixed values.
 */
#include "util/String.h"

#include <gtest/gtest.h>

#include <sstream>

using util::String;

TEST(String, EmptyHandleIsTheEmptyString) {
  String empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_EQ(empty, String(""));
  // An explicit length of zero allocates nothing either.
  EXPECT_EQ(String("", 0).capacity(), 0u);
}

TEST(String, CapacityRoundsToEightBelow128AndToSixtyFourFrom128) {
  struct Case {
    std::size_t length, capacity;
  } cases[] = {{1, 8}, {8, 8}, {9, 16}, {127, 128}, {128, 128}, {129, 192}, {200, 256}};
  for (auto [length, capacity] : cases)
    EXPECT_EQ(String(std::string(length, 'x')).capacity(), capacity) << length;
}

TEST(String, AppendingGrowsByDoublingInPlace) {
  // One more byte doubles 8 to 16; then 9 plus 20 is 29, which exceeds 16, so it doubles again to
  // 32.
  String text("abcdefgh");  // capacity 8
  text += "i";
  EXPECT_EQ(text.capacity(), 16u);
  text += String(std::string(20, 'z'));
  EXPECT_EQ(text.capacity(), 32u);
  EXPECT_EQ(text.length(), 29u);
}

TEST(String, AppendingToASharedStringCopiesItFirst) {
  String a("shared");
  // The copy shares the buffer until b is appended to, when b gets its own.
  String b = a;
  EXPECT_TRUE(a.sharesWith(b));
  b += "!";
  EXPECT_FALSE(a.sharesWith(b));
  EXPECT_EQ(a, String("shared"));
  EXPECT_EQ(b, String("shared!"));
}

TEST(String, AppendingItselfWorks) {
  String a("abc");
  a += a;
  EXPECT_EQ(a, String("abcabc"));
  // Takes the three bytes from offset 1 of "abcabc", "bca", while the append may move the buffer
  // they come from.
  a.append(a.data() + 1, 3);  // bytes from inside the string, which grows meanwhile
  EXPECT_EQ(a, String("abcabcbca"));
}

TEST(String, HoldsAnyByte) {
  String text("a\0\xff", 3);
  EXPECT_EQ(text.length(), 3u);
  std::ostringstream out;
  out << text;
  EXPECT_EQ(out.str(), std::string("a\0\xff", 3));
}

TEST(String, OrdersBytewiseUnsignedWithProperPrefixFirst) {
  EXPECT_LT(String("ab"), String("abc"));
  EXPECT_LT(String(""), String("a"));
  EXPECT_LT(String("a"), String("\x80"));  // bytes compare as unsigned
  EXPECT_LT(String("B"), String("a"));
  EXPECT_NE(String("a"), String("a\0", 2));
}

TEST(String, EqualsCStringsByTheirBytes) {
  EXPECT_TRUE(String("ab") == "ab");
  EXPECT_TRUE("ab" == String("ab"));
  EXPECT_FALSE(String("ab") == "abc");
  EXPECT_FALSE(String("abc") == "ab");
  EXPECT_FALSE(String("a\0", 2) == "a");  // the length counts, not the first NUL
  EXPECT_TRUE(String() == "");
  // A null C string compares equal to the empty string.
  EXPECT_TRUE(String() == static_cast<const char *>(nullptr));
  EXPECT_TRUE(String("x") != "y");
}

TEST(String, ConvertsNumbers) {
  struct Case {
    long long value;
    unsigned base, digits;
    const char *text;
  } cases[] = {
      {0, 10, 1, "0"},          {65536, 16, 1, "10000"}, {-1, 10, 1, "-1"},
      {255, 16, 4, "00FF"},     {-10, 16, 1, "-A"},      {5, 2, 4, "0101"},
      {-9223372036854775807LL - 1, 10, 1, "-9223372036854775808"},
  };
  for (const Case &c : cases) EXPECT_EQ(String::number(c.value, c.base, c.digits), String(c.text)) << c.text;
  EXPECT_EQ(String::number(0xFFFFFFFFu, 16), String("FFFFFFFF"));
  EXPECT_EQ(String::number(std::uint16_t(65535)), String("65535"));
  EXPECT_EQ(String::number(std::int16_t(-2)), String("-2"));
}
