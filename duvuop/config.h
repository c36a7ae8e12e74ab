// UopConfig: the extension's settings, compiled from DUVUOP.INI into the
// 193-byte DUVUOP.BCF and reused while the INI is not newer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "duvuop/host.h"

namespace uop {

inline constexpr size_t kUopConfigSize = 193;
inline constexpr uint8_t kUopConfigMarker = 11;
inline constexpr size_t kUopDuvPathMax = 127;
inline constexpr size_t kUopPositionCount = 20;

// Where one item goes on a text screen.
struct ScreenPos {
  uint8_t x = 0, y = 0, color = 0;
  bool operator==(const ScreenPos&) const = default;
};

// The positions, in the order of the file: the base name of the action's
// screen and the item (the INI keys are "<base>_<item>_x", "_y", "_col").
struct PositionKey {
  std::string_view base, item;
};
inline constexpr std::array<PositionKey, kUopPositionCount> kPositionKeys{{
    {"DUVMSGRE", "fn"}, {"DUVMSGPU", "fn"},    {"DUVTIMRE", "fn"},    {"DUVTIMRE", "min"},
    {"DUVTIMPU", "fn"}, {"DUVTIMPU", "min"},   {"DUVKBRE", "fn"},     {"DUVKBRE", "KB"},
    {"DUVKBPU", "fn"},  {"DUVKBPU", "KB"},     {"DUVLEVRE", "fn"},    {"DUVLEVRE", "level"},
    {"DUVLEVRE", "ID"}, {"DUVLEVPU", "fn"},    {"DUVLEVPU", "level"}, {"DUVLEVPU", "ID"},
    {"DUVCRERE", "fn"}, {"DUVCRERE", "bytes"}, {"DUVCREPU", "fn"},    {"DUVCREPU", "bytes"},
}};

struct UopConfig {
  uint8_t marker = 0;
  FileStamp iniStamp;   // of DUVUOP.INI when it was compiled
  std::string DUVPath;  // 127, ends with a backslash
  std::array<ScreenPos, kUopPositionCount> positions{};
  bool operator==(const UopConfig&) const = default;
};

// The 193 bytes of DUVUOP.BCF, each field at its offset.
std::string EncodeUopConfig(const UopConfig& c);
// Any bytes: a short image reads as zeros (marker 0, so it gets compiled again).
UopConfig DecodeUopConfig(std::string_view image);

// "<dir>\" added when the path ends in no separator.
std::string WithTrailingBackslash(std::string_view path);

// Fills cfg from DUVUOP.BCF, compiling DUVUOP.INI first when it is newer (and
// writing the BCF again). False after a configuration error (missing INI,
// missing DUVPath), which it has logged.
bool LoadUopConfig(Host& host, UopConfig& cfg);

}  // namespace uop
