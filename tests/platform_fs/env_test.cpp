/*
 * Checks that an unset variable reads as empty text and a set one unchanged.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include "platform/env.h"

TEST(Env, MissingVariableIsEmpty) {
  unsetenv("DUV_TEST_SURELY_UNSET");
  EXPECT_EQ(plat::GetEnv("DUV_TEST_SURELY_UNSET"), "");
  setenv("DUV_TEST_SET", "C:\\PB", 1);
  EXPECT_EQ(plat::GetEnv("DUV_TEST_SET"), "C:\\PB");
}
