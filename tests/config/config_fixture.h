// A scratch program directory with a scripted console that collects the
// loader's lines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "duv/config/config.h"
#include "platform/console.h"
#include "tests/support/scripted_backend.h"

class ConfigDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "duvcfgXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    dir = tmpl + "/";
    sb = &plat::UseScriptedBackend();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The TempPath line every usable DUV.CFG needs.
  std::string TempLine() { return "TempPath=" + dir + "TMP/\r\n"; }
  std::vector<std::string> Lines() const { return sb->lines; }

  std::string root_;
  std::string dir;  // ends with "/"
  plat::ScriptedBackend* sb = nullptr;
};
