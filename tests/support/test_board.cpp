#include "tests/support/test_board.h"

#include <cstdlib>
#include <fstream>

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value)
    setenv(name_.c_str(), value->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

TestBoard::TestBoard(std::string_view prefix) : dir_(prefix), drive_("DUV_DRIVE_C", dir_.path().string()) {}

void TestBoard::Write(std::string_view rel, std::string_view bytes) const {
  const std::filesystem::path p = dir_ / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
