/*
 * Gives tests of the edit area real directories, list entries and archives to work on. SetUp makes
 * the directories, moves into the start directory and replaces the global settings, whose archiver
 * commands come from kArchivers; TearDown goes back to the former directory. Tests fill the list
 * through Add and the area through MakeArchive, which runs the installed packers in a shell but
 * has StoredLzh assemble LZH files byte by byte.
 */
#include "tests/editarea/area_ops_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "platform/process.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

// SetUp copies entry i to archiver slot i, so the order here is the order in the settings. The
// extract commands drop stored folder names and overwrite without asking, as no one is there to
// answer.
const ArchiverTool kArchivers[4] = {
    {"ZIP", "unzip", "unzip -o -qq -j -C ~p\\~f.~e", "zip -q -j ~p\\~f.~e"},
    {"ARJ", "arj", "arj e -y -i ~p\\~f.~e", "arj a -y -i -e ~p\\~f.~e"},
    {"7Z", "7z", "7z e -y -ssc- -bso0 -bsp0 ~p\\~f.~e", "7z a -y -bso0 -bsp0 ~p\\~f.~e"},
    // lhasa gives the upper-case names of DOS archives in lower case and
    // matches them as written.
    {"LZH", "lha", "lha efi ~p\\~f.~e file_id.diz desc.sdi", ""},
};

// An unknown type gives the ZIP entry, not an error.
const ArchiverTool& ArchiverOf(const std::string& type) {
  for (const ArchiverTool& a : kArchivers)
    if (type == a.type) return a;
  return kArchivers[0];
}

// Looks in three fixed directories and not in PATH, so a tool installed elsewhere counts as
// absent.
bool ToolInstalled(const char* tool) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (plat::IsExecutableFile(std::string(dir) + tool)) return true;
  return false;
}

namespace {

// Bitwise CRC-16 with the reflected polynomial 0xA001 and start value 0, as LZH headers carry it
// for a member's data. The single byte 0x01 gives 0xC0C1, empty data gives 0.
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char b : data) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

void Le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string StoredLzh(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& [name, data] : members) {
    std::string body = "-lh0-";
    Le(body, static_cast<uint32_t>(data.size()), 4);
    Le(body, static_cast<uint32_t>(data.size()), 4);
    Le(body, 0x5A8B0000, 4);  // DOS date and time
    body.push_back(0x20);     // archive attribute
    body.push_back(0);        // header level 0
    body.push_back(static_cast<char>(name.size()));
    body += name;
    Le(body, Crc16(data), 2);
    // The checksum and the size byte cover the header from the method name to the CRC, not
    // themselves or the data. For A.ZIP the size is 22 + 5 = 27.
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    out.push_back(static_cast<char>(body.size()));
    out.push_back(static_cast<char>(sum & 0xFF));
    out += body + data;
  }
  // A header size of 0 marks the end of the archive.
  out.push_back(0);
  return out;
}

void AreaOpsTest::SetUp() {
  ScriptedScreenTest::SetUp();
  for (const fs::path& d : {area, temp, duvDir, start}) fs::create_directories(d);
  // The directory a test before this one left may be gone already.
  std::error_code ec;
  oldCwd_ = fs::current_path(ec);
  if (ec) oldCwd_ = fs::temp_directory_path();
  fs::current_path(start);
  Settings st;
  st.TempPath = temp.string() + "/";
  st.DUVPath = duvDir.string() + "/";
  st.ArchiverCount = 4;
  for (size_t i = 0; i < 4; ++i)
    st.archivers[i] = ArchiverDef{kArchivers[i].type, kArchivers[i].extract, kArchivers[i].update};
  g_settings = st;
  g_state.startDir = start.string();
  g_state.comspec.clear();
  s.areaPath = area.string();
  s.area.filePath = area.string() + "/";
  s.layout = FilesBbsLayout::FE;
  ReleaseEntries(s.list);
}

void AreaOpsTest::TearDown() {
  ReleaseEntries(s.list);
  std::error_code ec;
  fs::current_path(oldCwd_, ec);
}

// The list holds pointers to its entries, so the returned reference stays good while more are
// added.
FileEntry& AreaOpsTest::Add(const std::string& name, const std::string& ext, std::vector<std::string> lines) {
  auto e = std::make_unique<FileEntry>();
  e->name = name;
  e->extension = ext;
  e->lines = std::move(lines);
  s.list.entries.push_back(std::move(e));
  return *s.list.entries.back();
}

// Collects standard output alone; the exit status is dropped, and a failed popen gives an empty
// string.
std::string AreaOpsTest::Shell(const std::string& line) {
  std::string out;
  if (FILE* f = popen(line.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

void AreaOpsTest::MakeArchive(const std::string& type, const std::string& archive,
                              const std::vector<std::pair<std::string, std::string>>& files, bool keepLinks) {
  const fs::path target = area / archive;
  if (type == "LZH") {
    WriteFileBytes(target, StoredLzh(files));
    return;
  }
  const fs::path src = root / ("SRC" + std::to_string(++sources_));
  fs::create_directories(src);
  std::string names;
  for (const auto& [name, data] : files) {
    // Data that starts with -> makes a symbolic link: ->../X points to ../X.
    if (data.rfind("->", 0) == 0) fs::create_symlink(data.substr(2), src / name);
    else WriteFileBytes(src / name, data);
    names += " '" + name + "'";
  }
  std::string cmd = "cd '" + src.string() + "' && ";
  const std::string out = "'" + target.string() + "'";
  // Without -y zip packs the file a link points to, not the link.
  if (type == "ZIP") cmd += std::string("zip -q ") + (keepLinks ? "-y " : "") + out + names;
  else if (type == "ARJ") cmd += "arj a -y " + out + names + " >/dev/null";
  else cmd += "7z a -y -bso0 -bsp0 " + out + names;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}
