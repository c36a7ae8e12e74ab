#include "duv/areas/area_table.h"

#include "common/settings.h"
#include "common/textutil.h"
#include "platform/dosfs.h"

namespace {

std::vector<AreaRecord> g_areas;

uint8_t Byte(std::string_view b, size_t off) { return static_cast<uint8_t>(b[off]); }

uint16_t Word(std::string_view b, size_t off) {
  return static_cast<uint16_t>(Byte(b, off) | Byte(b, off + 1) << 8);
}

// A zero-ended text in a fixed field; a field without a zero is taken whole.
std::string ZeroEnded(std::string_view b, size_t off, size_t width) {
  std::string_view field = b.substr(off, width);
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace

FileCfgRecord DecodeFileCfgRecord(std::string_view bytes, int16_t recordNumber) {
  // A short buffer reads as if zero-filled to a whole record.
  std::string whole(bytes.substr(0, kFileCfgRecordSize));
  whole.resize(kFileCfgRecordSize, '\0');
  std::string_view b = whole;
  FileCfgRecord r;
  r.recordNumber = recordNumber;
  r.name = ZeroEnded(b, 0, 80);
  r.listPath = ZeroEnded(b, 80, 80);
  r.filePath = ZeroEnded(b, 160, 80);
  r.level = Word(b, 240);
  r.copyLocal = Byte(b, 246);
  for (size_t i = 0; i < r.groups.size(); ++i) r.groups[i] = Byte(b, 253 + i);
  r.allGroups = Byte(b, 257);
  r.dateFormat = Byte(b, 263);
  return r;
}

bool ForEachFileCfgRecord(std::string_view fileCfgPath,
                          const std::function<void(const FileCfgRecord&)>& visit) {
  plat::File f;
  if (!f.Open(fileCfgPath, plat::File::Mode::Read)) return false;
  std::string buf(kFileCfgRecordSize, '\0');
  int16_t number = 0;
  while (f.Read(buf.data(), buf.size()) == kFileCfgRecordSize) {
    ++number;
    visit(DecodeFileCfgRecord(buf, number));
  }
  return true;
}



bool BuildAreaTable(std::string_view fileCfgPath, const Settings& settings) {
  g_areas.clear();
  // Names are shown without their colour codes whatever FilterPCB says: the
  // codes are meant for ProBoard's own screens.
  DescriptionFilter nameFilter = DescriptionFilterOf(settings, false);
  nameFilter.pcb = true;
  const bool opened = ForEachFileCfgRecord(fileCfgPath, [&](const FileCfgRecord& full) {
    if (full.IsEmpty()) return;
    AreaRecord a;
    a.recordNumber = full.recordNumber;
    a.name = FilterDescription(full.name, nameFilter);
    a.filePath = full.filePath;
    a.level = full.level;
    g_areas.push_back(std::move(a));
  });
  g_areas.shrink_to_fit();
  return opened && !g_areas.empty();
}

int AreaCount() { return static_cast<int>(g_areas.size()); }

const AreaRecord& AreaAt(int index) { return g_areas.at(static_cast<size_t>(index)); }

int AreaIndexOfRecord(int recordNumber) {
  for (size_t i = 0; i < g_areas.size(); ++i)
    if (g_areas[i].recordNumber == recordNumber) return static_cast<int>(i);
  return -1;
}

int FindAreaByPath(std::string_view path) {
  for (size_t i = 0; i < g_areas.size(); ++i)
    if (g_areas[i].filePath == path) return static_cast<int>(i);
  auto loose = [](std::string_view p) {
    if (!p.empty() && p.back() == '\\') p.remove_suffix(1);
    return UpperCase(p);
  };
  const std::string wanted = loose(path);
  for (size_t i = 0; i < g_areas.size(); ++i)
    if (loose(g_areas[i].filePath) == wanted) return static_cast<int>(i);
  return -1;
}

void ReleaseAreaTable() {
  g_areas.clear();
  g_areas.shrink_to_fit();
}

std::optional<FileCfgRecord> ReadFileCfgRecord(std::string_view fileCfgPath, int recordNumber) {
  if (recordNumber < 1) return std::nullopt;
  plat::File f;
  if (!f.Open(fileCfgPath, plat::File::Mode::Read)) return std::nullopt;
  int64_t pos = static_cast<int64_t>(recordNumber - 1) * static_cast<int64_t>(kFileCfgRecordSize);
  if (pos + static_cast<int64_t>(kFileCfgRecordSize) > f.Size()) return std::nullopt;
  f.Seek(pos);
  std::string buf(kFileCfgRecordSize, '\0');
  if (f.Read(buf.data(), buf.size()) != kFileCfgRecordSize) return std::nullopt;
  return DecodeFileCfgRecord(buf, static_cast<int16_t>(recordNumber));
}


std::vector<FileCfgRecord> ReadAllFileCfgRecords(std::string_view fileCfgPath) {
  std::vector<FileCfgRecord> records;
  ForEachFileCfgRecord(fileCfgPath, [&](const FileCfgRecord& r) { records.push_back(r); });
  return records;
}
