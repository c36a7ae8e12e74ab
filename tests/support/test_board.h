// A board for one test: a temporary directory that is drive C:
// (DUV_DRIVE_C) and fresh settings, each put back when the board goes; and
// an environment variable set for one test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/scoped_settings.h"
#include "tests/support/temp_dir.h"

// Sets (or, with nullopt, unsets) the variable; the old value comes back when
// the object goes.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TestBoard {
 public:
  explicit TestBoard(std::string_view prefix = "duv-board");

  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path operator/(std::string_view rel) const { return dir_ / rel; }
  // A file under the root (rel with "/"), its folders made.
  void Write(std::string_view rel, std::string_view bytes) const;
  Settings& settings() const { return *settings_; }

 private:
  TempDir dir_;
  ScopedEnv drive_;
  ScopedSettings settings_;
};
