/*
 * Builds the fixed-width file name field of an upload log line and searches a log text for the
 * first line holding it, to return the uploader.
 */
#include "duv/editarea/upload_log.h"

#include "common/textutil.h"
#include "platform/dosfs.h"

namespace {
constexpr size_t kNameColumn = 29;  // 0-based: column 30
constexpr size_t kNameWidth = 12;
constexpr size_t kUploaderColumn = 46;  // column 47
constexpr size_t kMaxLine = 255;
}  // namespace

std::string UploadLogKey(std::string_view name, std::string_view extension) {
  return PadRight(std::string(name) + "." + std::string(extension), ' ', static_cast<int>(kNameWidth));
}

std::optional<std::string> FindUploader(std::string_view logText, std::string_view key) {
  plat::DosTextLines lines(logText, kMaxLine);
  std::string_view line;
  while (lines.Next(line)) {
    // The length test keeps substr inside the line: it needs 29 + 12 = 41 characters. A match
    // ending before column 47 gives an empty name, not nullopt.
    if (line.size() >= kNameColumn + kNameWidth && line.substr(kNameColumn, kNameWidth) == key)
      return std::string(line.size() > kUploaderColumn ? line.substr(kUploaderColumn) : std::string_view());
  }
  return std::nullopt;
}
