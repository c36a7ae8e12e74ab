// Whether terminal output sets a colour: an SGR sequence with a
// foreground or background colour parameter (30-49, 90-107).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

inline bool SetsAColour(const std::string& out) {
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator(); ++it) {
    const std::string params = (*it)[1];
    size_t at = 0;
    while (at <= params.size()) {
      const size_t end = std::min(params.find(';', at), params.size());
      const int p = std::atoi(params.substr(at, end - at).c_str());
      if ((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) return true;
      at = end + 1;
    }
  }
  return false;
}
