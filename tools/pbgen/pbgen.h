// pbgen: writes ProBoard's FILECFG.PRO and CONFIG.PRO from a readable board
// description, for the sample board and for tests. Development tool only.
//
// Description syntax (one item per line; ";" or "#" starts a comment line):
//
//   records    = 8                        ; optional: at least this many records
//   listcolors = 14 13 11 10 12 7 15 3 0  ; the nine CONFIG.PRO list bytes
//   configsize = 2000                     ; optional CONFIG.PRO length
//
//   [area 1]
//   name       = @X0EUtilities            ; 79 characters at most
//   listpath   = C:\BOARD\FILES\UTILS\FILES.BBS
//   filepath   = C:\BOARD\FILES\UTILS\  ; a trailing backslash is kept
//   level      = 10
//   cdrom      = yes                      ; Copy Local flag (yes/no or a byte)
//   groups     = 1 2                      ; up to four group numbers
//   allgroups  = no
//   dateformat = 2                        ; 0 MM-DD-YY, 1 YY-MM-DD, 2 DD-MM-YY
//
//   [user 1]                             ; one user record image per section
//   file       = SYSOP.DAT                ; written beside FILECFG.PRO
//   name       = John Sysop               ; 35 characters at most
//   level      = 100
//   credits    = 2000                     ; kilobytes uploaded
//   kbytes     = 150                      ; kilobytes used
//
//   [levels]                              ; the level table, LEVELS.DAT
//   10         = Guest                    ; level = its ID (19 characters at most)
//
// Area numbers are record numbers; a number that is skipped leaves an empty
// record. Keys and section names ignore case; values keep theirs. A ";"
// after a blank starts a comment, so values cannot hold " ;".
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/binfield.h"
#include "common/filecfg_format.h"
#include "common/proboard_user.h"
#include "platform/ascii.h"

namespace pbgen {

inline constexpr size_t kRecordSize = filecfg::kRecordSize;
inline constexpr size_t kListColorsOffset = 1901;
inline constexpr size_t kDefaultConfigSize = 2000;

struct AreaDesc {
  std::string name, listPath, filePath;
  uint16_t level = 0;
  uint8_t copyLocal = 0;
  std::array<uint8_t, 4> groups{};
  uint8_t allGroups = 0;
  uint8_t dateFormat = 0;
};

struct UserDesc {
  std::string file, name;
  uint16_t level = 0;
  uint32_t credits = 0, kbytes = 0;
};

struct BoardDesc {
  std::map<int, AreaDesc> areas;                         // by record number, 1-based
  std::map<int, UserDesc> users;                         // by section number
  std::vector<std::pair<uint16_t, std::string>> levels;  // in file order
  int records = 0;                                       // minimum record count
  std::array<uint8_t, 9> listColors{};
  size_t configSize = kDefaultConfigSize;
};

namespace detail {

inline void PutText(std::string& rec, size_t off, std::string_view text) {
  // The text fields: their characters and the zero that ends them.
  const size_t max = filecfg::kTextFieldSize - 1;
  rec.replace(off, std::min(text.size(), max), text.substr(0, max));
}

inline std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

inline std::optional<long> Number(std::string_view s, long max) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

inline std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
    size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ',') ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

inline std::optional<uint8_t> Flag(std::string_view v) {
  std::string l = plat::AsciiLowerCopy(v);
  if (l == "yes" || l == "true" || l == "on") return 1;
  if (l == "no" || l == "false" || l == "off") return 0;
  if (auto n = Number(v, 255)) return static_cast<uint8_t>(*n);
  return std::nullopt;
}

}  // namespace detail

// One 266-byte FILECFG.PRO record; all bytes DUV does not read stay zero.
inline std::string EncodeAreaRecord(const AreaDesc& a) {
  std::string rec(kRecordSize, '\0');
  using namespace filecfg;
  detail::PutText(rec, kNameOffset, a.name);
  detail::PutText(rec, kListPathOffset, a.listPath);
  detail::PutText(rec, kFilePathOffset, a.filePath);
  rec[kLevelOffset] = static_cast<char>(a.level & 0xFF);
  rec[kLevelOffset + 1] = static_cast<char>(a.level >> 8);
  rec[kCopyLocalOffset] = static_cast<char>(a.copyLocal);
  for (size_t i = 0; i < a.groups.size() && i < kGroupCount; ++i)
    rec[kGroupsOffset + i] = static_cast<char>(a.groups[i]);
  rec[kAllGroupsOffset] = static_cast<char>(a.allGroups);
  rec[kDateFormatOffset] = static_cast<char>(a.dateFormat);
  return rec;
}

inline std::string BuildFileCfg(const BoardDesc& b) {
  int count = b.records;
  if (!b.areas.empty()) count = std::max(count, b.areas.rbegin()->first);
  std::string out;
  for (int n = 1; n <= count; ++n) {
    auto it = b.areas.find(n);
    out += it == b.areas.end() ? std::string(kRecordSize, '\0') : EncodeAreaRecord(it->second);
  }
  return out;
}

inline std::string BuildConfigPro(const BoardDesc& b) {
  std::string out(std::max(b.configSize, kListColorsOffset + b.listColors.size()), '\0');
  for (size_t i = 0; i < b.listColors.size(); ++i)
    out[kListColorsOffset + i] = static_cast<char>(b.listColors[i]);
  return out;
}

// The image of one user record: the fields the suite knows, zeros elsewhere.
inline std::string BuildUserRecord(const UserDesc& u) {
  std::string rec(pbuser::kUserRecordSize, '\0');
  PutZString(rec, pbuser::kUserRecord.nameOffset, pbuser::kUserRecord.nameField, u.name);
  PutU16(rec, pbuser::kUserRecord.levelOffset, u.level);
  PutU32(rec, pbuser::kUserRecord.creditsOffset, u.credits);
  PutU32(rec, pbuser::kUserRecord.kbytesOffset, u.kbytes);
  return rec;
}

// The level table: one 28-byte entry per level, in the description's order.
inline std::string BuildLevels(const BoardDesc& b) {
  std::string table;
  for (const auto& [level, id] : b.levels) {
    std::string e(pbuser::kLevelEntrySize, '\0');
    PutU16(e, pbuser::kLevelValueOffset, level);
    PutZString(e, pbuser::kLevelIdOffset, pbuser::kLevelIdField, id);
    table += e;
  }
  return table;
}

// Parses a description; on failure returns nullopt and sets error to
// "line N: what".
inline std::optional<BoardDesc> ParseBoard(std::string_view text, std::string& error) {
  using namespace detail;
  BoardDesc board;
  AreaDesc* area = nullptr;
  UserDesc* user = nullptr;
  bool inLevels = false;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    // A ";" after a blank starts a comment at the end of the line.
    for (size_t i = 1; i < line.size(); ++i)
      if (line[i] == ';' && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line = line.substr(0, i);
        break;
      }
    line = Trim(line);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("unclosed section");
      auto words = Words(line.substr(1, line.size() - 2));
      const std::string kind = words.empty() ? "" : plat::AsciiLowerCopy(words[0]);
      area = nullptr;
      user = nullptr;
      inLevels = words.size() == 1 && kind == "levels";
      if (inLevels) continue;
      if (words.size() != 2 || (kind != "area" && kind != "user"))
        return fail("expected [area N], [user N] or [levels]");
      auto n = Number(words[1], 32767);
      if (!n || *n < 1) return fail("bad " + kind + " number");
      const int number = static_cast<int>(*n);
      if (kind == "user") {
        if (board.users.count(number)) return fail("user defined twice");
        user = &board.users[number];
        continue;
      }
      if (board.areas.count(number)) return fail("area defined twice");
      area = &board.areas[number];
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected key = value");
    std::string key = plat::AsciiLowerCopy(Trim(line.substr(0, eq)));
    std::string_view value = Trim(line.substr(eq + 1));
    if (inLevels) {
      auto n = Number(key, 65535);
      if (!n) return fail("bad level " + key);
      if (value.size() >= pbuser::kLevelIdField) return fail("level ID too long");
      board.levels.emplace_back(static_cast<uint16_t>(*n), std::string(value));
      continue;
    }
    if (user) {
      if (key == "file" || key == "name") {
        if (key == "name" && value.size() >= pbuser::kUserRecord.nameField) return fail("name too long");
        if (key == "file" && (value.empty() || value.find_first_of("/\\") != std::string_view::npos))
          return fail("file is a plain file name");
        (key == "file" ? user->file : user->name) = value;
      } else if (key == "level" || key == "credits" || key == "kbytes") {
        auto n = Number(value, key == "level" ? 65535 : 999999999);
        if (!n) return fail("bad " + key);
        if (key == "level") user->level = static_cast<uint16_t>(*n);
        else (key == "credits" ? user->credits : user->kbytes) = static_cast<uint32_t>(*n);
      } else {
        return fail("unknown key " + key);
      }
      continue;
    }
    if (!area) {
      if (key == "records") {
        auto n = Number(value, 32767);
        if (!n) return fail("bad record count");
        board.records = static_cast<int>(*n);
      } else if (key == "listcolors") {
        auto words = Words(value);
        if (words.size() != board.listColors.size()) return fail("listcolors needs nine bytes");
        for (size_t i = 0; i < words.size(); ++i) {
          auto n = Number(words[i], 255);
          if (!n) return fail("bad colour byte");
          board.listColors[i] = static_cast<uint8_t>(*n);
        }
      } else if (key == "configsize") {
        auto n = Number(value, 1 << 20);
        if (!n) return fail("bad configsize");
        board.configSize = static_cast<size_t>(*n);
      } else {
        return fail("unknown key " + key);
      }
      continue;
    }
    if (key == "name" || key == "listpath" || key == "filepath") {
      if (value.size() > 79) return fail(key + " longer than 79 characters");
      (key == "name" ? area->name : key == "listpath" ? area->listPath : area->filePath) = value;
    } else if (key == "level") {
      auto n = Number(value, 65535);
      if (!n) return fail("bad level");
      area->level = static_cast<uint16_t>(*n);
    } else if (key == "cdrom" || key == "allgroups") {
      auto f = Flag(value);
      if (!f) return fail("bad flag for " + key);
      (key == "cdrom" ? area->copyLocal : area->allGroups) = *f;
    } else if (key == "groups") {
      auto words = Words(value);
      if (words.size() > 4) return fail("at most four groups");
      area->groups = {};
      for (size_t i = 0; i < words.size(); ++i) {
        auto n = Number(words[i], 255);
        if (!n) return fail("bad group number");
        area->groups[i] = static_cast<uint8_t>(*n);
      }
    } else if (key == "dateformat") {
      auto n = Number(value, 255);
      if (!n) return fail("bad dateformat");
      area->dateFormat = static_cast<uint8_t>(*n);
    } else {
      return fail("unknown key " + key);
    }
  }
  for (const auto& [n, u] : board.users)
    if (u.file.empty()) return fail("[user " + std::to_string(n) + "] has no file");
  return board;
}

}  // namespace pbgen
