// A fresh directory for one test, removed with everything in it when the
// object goes (also when an assertion ends the test early). The files a test
// made there read back with FileBytes (tests/support/file_bytes.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "duv-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};
