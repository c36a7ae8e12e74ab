// DUVUOP.INI as a board's INI lookup reads it: "key = value" lines, keys
// compared ignoring case, the first one wins; lines starting with ";" and
// "[section]" lines are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace uop {
std::optional<std::string> LookupIniKey(std::string_view iniText, std::string_view key);
// atoi: optional spaces and sign, then the leading digits; 0 without any.
int32_t LeadingNumber(std::string_view text);
}  // namespace uop
