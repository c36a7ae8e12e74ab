/*
 * Saves an environment variable, changes it and restores it on destruction; a board uses this to
 * make its temporary directory drive C:.
 */
#include "tests/support/file_bytes.h"
#include "tests/support/test_board.h"

#include <cstdlib>

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Copied before the change, because setenv may invalidate getenv's pointer.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) setenv(name_.c_str(), value->c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_.c_str(), old_->c_str(), 1);
  else unsetenv(name_.c_str());
}

TestBoard::TestBoard(std::string_view prefix) : dir_(prefix), drive_("DUV_DRIVE_C", dir_.path().string()) {}

void TestBoard::Write(std::string_view rel, std::string_view bytes) const {
  WriteFileBytes(dir_ / rel, bytes);
}
