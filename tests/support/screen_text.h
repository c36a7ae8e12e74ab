// Reading the screen model in tests, and a fixture with a fresh scripted
// console in full-screen mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/scoped_settings.h"
#include "tests/support/scripted_backend.h"

// Row text without trailing spaces.
std::string ScreenRow(int row);
// len characters from column col of the row, exactly as stored.
std::string ScreenText(int col, int row, int len);
uint8_t AttrAt(int col, int row);
uint8_t CharAt(int col, int row);

class ScriptedScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  plat::ScriptedBackend* sb = nullptr;
  ScopedSettings settings_;  // every screen test starts from the default settings
};
