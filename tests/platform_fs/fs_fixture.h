// A temporary directory mapped as drive X:, with helpers that build files
// behind the back of the layer under test.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

class TempDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    setenv("DUV_DRIVE_X", root_.c_str(), 1);
    unsetenv("DUV_DRIVE_Q");
    unsetenv("DUV_DRIVE_Y");
    unsetenv("DUV_CDROM_DRIVES");
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    unsetenv("DUV_DRIVE_X");
    unsetenv("DUV_DRIVE_Y");
  }
  // Host path of a file below the drive root, created with content.
  std::string Make(const std::string& rel, const std::string& content = "x") {
    std::filesystem::path p = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string MakeDir(const std::string& rel) {
    std::filesystem::path p = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(p);
    return p.string();
  }
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  // Names in the directory that start with "." (temporaries left behind).
  int HiddenCount(const std::string& host) const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(host))
      if (e.path().filename().string()[0] == '.') ++n;
    return n;
  }

  TempDir temp_{"dosfs_test"};
  std::string root_ = temp_.path().string();
  std::string oldCwd_;
};
