/*
 * Gets the extension's settings through the Host, from the compiled DUVUOP.BCF while that is
 * current and otherwise key by key from DUVUOP.INI. The encoder and the decoder share one set of
 * offsets, so a change of layout has to reach both. An absent or short cache decodes to marker 0,
 * which leads to the same path as an outdated one: compile, stamp, write back.
 */
#include "duvuop/config.h"

#include "common/binfield.h"
#include "common/textutil.h"
#include "duvuop/host_files.h"

namespace uop {
namespace {

// The fields join without gaps: 5 + 128 = 133 for the positions, and 133 + 20 * 3 = 193, which is
// kUopConfigSize.
constexpr size_t kMarkerOffset = 0;
constexpr size_t kDateOffset = 1;
constexpr size_t kTimeOffset = 3;
constexpr size_t kDuvPathOffset = 5;
constexpr size_t kDuvPathField = 128;
constexpr size_t kPositionsOffset = 133;
// A position key is read as text of at most this many characters.
constexpr size_t kPositionKeyMax = 4;

}  // namespace

std::string EncodeUopConfig(const UopConfig& c) {
  std::string img(kUopConfigSize, '\0');
  PutU8(img, kMarkerOffset, c.marker);
  PutU16(img, kDateOffset, c.iniStamp.date);
  PutU16(img, kTimeOffset, c.iniStamp.time);
  PutZString(img, kDuvPathOffset, kDuvPathField, c.DUVPath);
  for (size_t i = 0; i < kUopPositionCount; ++i) {
    const size_t off = kPositionsOffset + 3 * i;
    PutU8(img, off, c.positions[i].x);
    PutU8(img, off + 1, c.positions[i].y);
    PutU8(img, off + 2, c.positions[i].color);
  }
  return img;
}

UopConfig DecodeUopConfig(std::string_view image) {
  UopConfig c;
  if (image.size() < kUopConfigSize) return c;
  c.marker = GetU8(image, kMarkerOffset);
  c.iniStamp.date = GetU16(image, kDateOffset);
  c.iniStamp.time = GetU16(image, kTimeOffset);
  c.DUVPath = CutString(GetZString(image, kDuvPathOffset, kDuvPathField), kUopDuvPathMax);
  for (size_t i = 0; i < kUopPositionCount; ++i) {
    const size_t off = kPositionsOffset + 3 * i;
    c.positions[i] = {GetU8(image, off), GetU8(image, off + 1), GetU8(image, off + 2)};
  }
  return c;
}

// An empty path would become a lone backslash, so LoadUopConfig tests for an empty one before it
// calls this.
std::string WithTrailingBackslash(std::string_view path) {
  std::string p(path);
  if (p.empty() || (p.back() != '\\' && p.back() != '/')) p += '\\';
  return p;
}

bool LoadUopConfig(Host& host, UopConfig& cfg) {
  const std::string dir = host.ExtensionDir();
  const std::string iniPath = dir + "DUVUOP.INI";
  const std::string bcfPath = dir + "DUVUOP.BCF";
  const std::optional<FileStamp> ini = host.FindFile(iniPath);
  if (!ini) {
    host.Log(0, "DUVUOP : DUVUOP.INI missing !", {});
    return false;
  }
  const std::optional<HostRead> bcf = ReadThroughHost(host, bcfPath, kUopConfigSize);
  cfg = DecodeUopConfig(bcf ? bcf->data : std::string());
  // Dates are compared first and times only on equal dates. An INI with exactly the stored stamp
  // counts as current.
  const bool current = cfg.marker == kUopConfigMarker &&
                       (ini->date < cfg.iniStamp.date ||
                        (ini->date == cfg.iniStamp.date && ini->time <= cfg.iniStamp.time));
  if (current) {
    // A hand-made BCF may lack the separator; the queue path needs it.
    if (!cfg.DUVPath.empty()) cfg.DUVPath = WithTrailingBackslash(cfg.DUVPath);
    return true;
  }

  cfg = UopConfig{};
  // The limit is a buffer size: FileHost returns at most 126 characters, which leaves room for the
  // separator within the 127.
  const std::optional<std::string> duvPath = host.IniLookup(iniPath, "DUVPath", kUopDuvPathMax);
  if (!duvPath || duvPath->empty()) {
    host.Log(0, "DUVUOP : *Error* : DUVPath missing in DUVUOP.INI", {});
    host.Log(0, "DUVUOP : Configuration error (DUVUOP.INI)", {});
    return false;
  }
  cfg.DUVPath = CutString(WithTrailingBackslash(*duvPath), kUopDuvPathMax);
  for (size_t i = 0; i < kUopPositionCount; ++i) {
    const std::string key = std::string(kPositionKeys[i].base) + "_" + std::string(kPositionKeys[i].item);
    auto number = [&](std::string_view suffix) -> uint8_t {
      const auto v = host.IniLookup(iniPath, key + std::string(suffix), kPositionKeyMax + 1);
      // A missing key gives 0, and only the low byte of a number is kept: "300" is stored as 44.
      return v ? static_cast<uint8_t>(host.TextToNumber(*v) & 0xFF) : 0;
    };
    cfg.positions[i].x = number("_x");
    cfg.positions[i].y = number("_y");
    cfg.positions[i].color = number("_col");
  }
  // This stamp was taken before the keys were read, so an INI saved with a later one in the
  // meantime is compiled again next time.
  cfg.iniStamp = *ini;
  cfg.marker = kUopConfigMarker;
  const std::string image = EncodeUopConfig(cfg);
  // Failing to open the cache is no error: cfg is already complete, and the next run compiles
  // again.
  const int h = host.Open(bcfPath, "wb");
  if (h >= 0) {
    // Close stands first in the test so that the handle is closed even after a failed write.
    const bool written = host.Write(h, image.data(), image.size());
    // A half-written cache must not pass for a good one next time.
    if (!host.Close(h) || !written) host.Delete(bcfPath);
  }
  return true;
}

}  // namespace uop
