// A small tmpfs mounted for one test (root only), where a full disk matters;
// unmounted however the test ends.
#pragma once

#include <filesystem>
#include <string>

class SmallTmpfs {
 public:
  // Mounts a tmpfs of size (as mount takes it: "64k") at where, creating it.
  SmallTmpfs(const std::filesystem::path& where, const std::string& size);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  // False when it could not be mounted (not root): the test skips.
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};
