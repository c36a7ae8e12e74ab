// The host's %-conversions, for hosts that print and log: %s with width,
// "-" and precision ("%-5.5s"), %d/%ld/%i/%u with width and "-" ("%3ld"),
// and %%. A missing value reads as empty or 0; other conversions are copied.
#pragma once

#include <string>
#include <string_view>

#include "duvuop/host.h"

namespace uop {
std::string FormatText(std::string_view format, const FormatArgs& args);
}  // namespace uop
