// Operations of the edit area run directly on a state: an area directory, a
// TempPath, a DUVPath and a start directory (the current directory while a
// test runs) in one temporary directory, the real archivers configured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "duv/editarea/edit_state.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

struct FileEntry;

// The archivers of the sample board's DUV.CFG.
struct ArchiverTool {
  const char* type;
  const char* tool;  // the program that must be installed
  const char* extract;
  const char* update;  // empty: the tool cannot write archives
};
extern const ArchiverTool kArchivers[4];  // ZIP, ARJ, 7Z, LZH
const ArchiverTool& ArchiverOf(const std::string& type);
bool ToolInstalled(const char* tool);

// A stored LZH archive as DOS archivers wrote them (lhasa only extracts).
std::string StoredLzh(const std::vector<std::pair<std::string, std::string>>& members);

class AreaOpsTest : public ScriptedScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  FileEntry& Add(const std::string& name, const std::string& ext, std::vector<std::string> lines = {});
  // Writes the files into a fresh source folder and packs them with the
  // archiver of the type into AREA/<archive>; paths in names are kept.
  void MakeArchive(const std::string& type, const std::string& archive,
                   const std::vector<std::pair<std::string, std::string>>& files, bool keepLinks = false);
  // Runs a shell line in the start directory; its output.
  std::string Shell(const std::string& line);

  TempDir root{"duv-ops"};
  std::filesystem::path area = root / "AREA", temp = root / "TEMP", duvDir = root / "DUV",
                        start = root / "START";
  EditAreaState s;

 private:
  std::filesystem::path oldCwd_;
  int sources_ = 0;
};
