/*
 * Tests password storage: hashPassword gives a salted argon2id string that does not contain the
 * password, isPasswordHash tells such strings from older plain values, and verifyPassword checks a
 * typed password against either kind, comparing plain values exactly.
 */
#include <gtest/gtest.h>

#include "planner/storage/password_hash.h"

using namespace torvane;

TEST(PasswordHash, HashIsSaltedArgon2idAndVerifiesExactly) {
  const auto a = hashPassword("Secret=12");
  const auto b = hashPassword("Secret=12");
  // hashPassword returns an optional, so a failed hash would show up here.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rfind("$argon2id$", 0), 0u);
  EXPECT_NE(*a, *b) << "each hash has its own salt";
  EXPECT_EQ(a->find("Secret"), std::string::npos);
  EXPECT_TRUE(isPasswordHash(*a));
  EXPECT_TRUE(verifyPassword(*a, "Secret=12"));
  EXPECT_TRUE(verifyPassword(*b, "Secret=12"));
  // Case, a missing character, an extra character and the empty string must all fail.
  for (const char* wrong : {"secret=12", "Secret=1", "Secret=123", ""})
    EXPECT_FALSE(verifyPassword(*a, wrong)) << wrong;
}

TEST(PasswordHash, OlderPlainValuesAreComparedAsTyped) {
  // Not even a string shaped like a hash header is taken as a hash, so verifyPassword compares
  // these as plain text.
  for (const char* plain : {"abcd", "$argon2id$", "$argon2id$v=19$m=65536,t=2,p=1$xx$yy"})
    EXPECT_FALSE(isPasswordHash(plain)) << plain;
  EXPECT_TRUE(verifyPassword("Abcd", "Abcd"));
  EXPECT_FALSE(verifyPassword("Abcd", "abcd"));
  EXPECT_FALSE(verifyPassword("Abcd", "Abcde"));
  // A stored empty plain value matches only an empty entry.
  EXPECT_TRUE(verifyPassword("", ""));
  EXPECT_FALSE(verifyPassword("", "x"));
}
