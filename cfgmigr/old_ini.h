// The old DUV.INI: lines "key = value" without sections, read into the values
// that DUV.CFG takes over.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/settings.h"

// The old settings. The members of s are named by their DUV.CFG keywords;
// every key missing from DUV.INI leaves an empty string, character 0, number
// 0 or off (an AllFiles or NewFiles list without _NewDays gets -1), which the
// writer turns into DUV.CFG's own default where 0 would do harm.
struct OldSettings {
  OldSettings();
  Settings s;
  // Colours DUV.CFG no longer has: read, never written.
  uint8_t EDHighEODColor = 0;
  uint8_t EDEditTextColor = 0;
  uint8_t EDEditMarkedColor = 0;
  uint8_t EDEditEmptyColor = 0;
};

// The old settings from the text of a DUV.INI (CR LF or LF line ends, a
// Ctrl-Z ends it); nullopt when it has no DUVPath. A key matches a line that
// starts with it (ignoring case and leading spaces) when a space, "=" or the
// line end follows; the last matching line wins. Numbered entries are kept in
// the order of their numbers, without gaps; CTRL-F keys keep their numbers.
std::optional<OldSettings> ParseOldIni(std::string_view text);

// DUV.INI of a directory (a DOS path ending with a separator; the name is
// found regardless of case); nullopt when it cannot be read or has no DUVPath.
std::optional<OldSettings> ReadOldIni(std::string_view directory);
