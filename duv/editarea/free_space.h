// The figures of the free-space report (ALT-F), apart from the drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The free bytes of drives as the report's 15-column field shows them: in
// bytes when every figure fits with CommaChar grouping, else all in the
// smallest of KB, MB, GB, TB (powers of 1024, rounded down) in which they all
// fit, so no figure ever loses digits. Negative values (no such drive) are
// left out of the choice and give empty texts.
struct FreeSpaceFigures {
  std::vector<std::string> texts;  // one per value, right-aligned in 15 columns
  std::string unit;                // "bytes", "KB", "MB", "GB" or "TB"
};
FreeSpaceFigures FormatFreeSpace(const std::vector<int64_t>& freeBytes);
