/*
 * Resolves corpus names against one root folder and builds the skip message when one is absent.
 */
#include "tests/support/shared_data.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string SharedDataDir() {
  const char* env = std::getenv("DUV_SHARED_DATA");
  // A variable that is set but empty counts as unset.
  if (env && *env) return env;
  return DUV_SHARED_DATA;
}

}  // namespace

std::string SharedDataPath(std::string_view relative) {
  return (std::filesystem::path(SharedDataDir()) / relative).string();
}

std::string MissingSharedData(std::string_view relative) {
  std::error_code ec;
  // With ec, a failed lookup counts as missing instead of throwing.
  if (std::filesystem::exists(SharedDataPath(relative), ec)) return {};
  return "shared test data not found: " + SharedDataPath(relative) +
         " (set DUV_SHARED_DATA to the folder of the real board files)";
}
