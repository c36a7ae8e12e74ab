// ProBoard's files on any bytes: FILECFG.PRO read record by record (the
// walker, the area table, one record by number) and CONFIG.PRO's list
// colours read through the start-up loader.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/config/config.h"
#include "fuzz/fuzz_util.h"

namespace {

// A program directory with a DUV.CFG (compiled into DUV.BCF on the first run)
// and a system directory for CONFIG.PRO, made once per process.
struct Dirs {
  std::string program, system;
  Dirs() {
    char tmpl[] = "/tmp/duv-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    program = std::string(tmpl) + "/DUV/";
    system = std::string(tmpl) + "/PB/";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(system);
    std::ofstream(program + "DUV.CFG") << "TempPath = " << tmpl << "/TEMP/\r\n";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  const fuzz::ScratchFile file(bytes);

  std::vector<FileCfgRecord> records;
  FUZZ_CHECK(ForEachFileCfgRecord(file.Path(), [&](const FileCfgRecord& r) {
    FUZZ_CHECK(r.name.size() < 80 + 1 && r.listPath.size() <= 80 && r.filePath.size() <= 80);
    FUZZ_CHECK(r.recordNumber == static_cast<int16_t>(records.size() + 1));
    records.push_back(r);
  }));
  FUZZ_CHECK(records.size() == size / kFileCfgRecordSize);
  size_t used = 0;
  for (const FileCfgRecord& r : records) used += !r.IsEmpty();
  BuildAreaTable(file.Path(), g_settings);
  FUZZ_CHECK(static_cast<size_t>(AreaCount()) == used);
  for (int i = 0; i < AreaCount(); ++i) FUZZ_CHECK(AreaAt(i).recordNumber >= 1);
  if (!records.empty()) {
    const int n = 1 + static_cast<int>(data[0] % records.size());
    const auto one = ReadFileCfgRecord(file.Path(), n);
    FUZZ_CHECK(one && one->name == records[n - 1].name && one->listPath == records[n - 1].listPath);
  }
  FUZZ_CHECK(!ReadFileCfgRecord(file.Path(), static_cast<int>(records.size()) + 1));
  ReleaseAreaTable();

  // The loader reads a whole DUV.BCF each time: one input in sixteen is enough.
  if (size == 0 || (data[0] & 0x0F) != 0) return 0;
  static const Dirs dirs;
  std::ofstream(dirs.system + "CONFIG.PRO", std::ios::binary | std::ios::trunc) << bytes;
  Settings s;
  std::vector<std::string> messages;
  const bool ok = LoadConfig(s, dirs.program, dirs.system, messages);
  const bool long_enough = size >= kProListColorsOffset + ProListColors.size();
  FUZZ_CHECK(ok == long_enough);
  if (long_enough)
    for (size_t i = 0; i < ProListColors.size(); ++i)
      FUZZ_CHECK(ProListColors[i] == data[kProListColorsOffset + i]);
  return 0;
}
