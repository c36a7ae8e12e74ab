/*
 * Scans INI text line by line for a key, and turns a value's leading digits into a number kept
 * within 32 bits.
 */
#include "duvuop/ini.h"

#include <cstdint>

#include "common/textutil.h"
#include "platform/dosfs.h"

namespace uop {

std::optional<std::string> LookupIniKey(std::string_view iniText, std::string_view key) {
  const std::string wanted = UpperCase(key);
  for (const std::string& raw : plat::SplitDosText(iniText)) {
    const std::string line = TrimSpaces(raw);
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    // Only the first "=" splits the line, so "a = b=c" gives "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (UpperCase(TrimSpaces(line.substr(0, eq))) == wanted) return TrimSpaces(line.substr(eq + 1));
  }
  return std::nullopt;
}

int32_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + (text[i++] - '0');
    // Clamping inside the loop keeps v from overflowing however many digits follow: "99999999999"
    // gives 2147483647.
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace uop
