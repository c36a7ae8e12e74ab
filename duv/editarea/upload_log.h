// The board's upload log: one line per upload, the file name in columns 30
// to 41 (left-aligned, padded to 12), the uploader's name from column 47 to
// the end of the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text columns 30 to 41 hold for a file: name, dot, extension, padded
// with spaces to 12 and cut to 12.
std::string UploadLogKey(std::string_view name, std::string_view extension);
// The uploader named by the first line (lines cut to 255 characters) whose
// columns 30 to 41 equal the key exactly; possibly empty. nullopt when no
// line does.
std::optional<std::string> FindUploader(std::string_view logText, std::string_view key);
