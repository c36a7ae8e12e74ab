// A scratch program directory. No console is set up: the compiler and the
// loader hand their lines back instead of writing them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "duv/config/config.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

class ConfigDirTest : public ::testing::Test {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) { return FileBytes(dir + name); }
  // The TempPath line every usable DUV.CFG needs.
  std::string TempLine() { return "TempPath=" + dir + "TMP/\r\n"; }

  TempDir temp_{"duvcfg"};
  std::string root_ = temp_.path().string();
  std::string dir = root_ + "/";  // ends with "/"
};
