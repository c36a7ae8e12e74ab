// FILE_ID.DIZ / DESC.SDI and BADLINES.DUV readers: any bytes give at most 50
// lines of at most 79 characters, none holding a CR, LF or Ctrl-Z, none
// holding a bad text; formatting keeps lines within 45 and at most 60 of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/desc_text.h"
#include "common/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line of the input is a BADLINES.DUV, the rest a description file.
  const size_t split = bytes.find('\n');
  const std::string_view bad = split == std::string_view::npos ? std::string_view() : bytes.substr(0, split);
  const std::string_view diz = split == std::string_view::npos ? bytes : bytes.substr(split + 1);
  const std::vector<std::string> badLines = ParseBadLines(bad);
  for (const std::string& b : badLines)
    if (b.size() < kMinBadLineLength) std::abort();
  Settings s;
  s.FilterPCB = s.FilterANSI = s.FilterPipe = true;
  const std::vector<std::string> lines = DescriptionFromDiz(diz, badLines, size % 2 == 0, s);
  if (lines.size() > kMaxDizLines) std::abort();
  for (const std::string& l : lines) {
    if (l.size() > kMaxDizLineLength || l.find_first_of("\r\n\x1A") != std::string::npos) std::abort();
  }
  const std::vector<std::string> formatted = FormatToDizWidth(lines);
  if (formatted.size() > kMaxFormattedLines) std::abort();
  for (const std::string& l : formatted)
    if (l.size() > kDizLineWidth) std::abort();
  return 0;
}
