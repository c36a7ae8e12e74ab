// The outside corpus of real board files (listings, FILECFG.PRO, CONFIG.PRO).
// It lives beside the repository in CI and is absent in a plain clone; tests
// that need it skip, naming what is missing. DUV_SHARED_DATA in the
// environment points elsewhere.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Full path of a file or folder of the corpus (it may not exist).
std::string SharedDataPath(std::string_view relative);
// Empty when the corpus holds `relative`, else the message a skipped test shows.
std::string MissingSharedData(std::string_view relative);

// Ends the current test as skipped when the corpus lacks `relative`.
#define SKIP_WITHOUT_SHARED_DATA(relative)                            \
  do {                                                                \
    const std::string duvMissingShared = MissingSharedData(relative); \
    if (!duvMissingShared.empty()) GTEST_SKIP() << duvMissingShared;  \
  } while (0)
