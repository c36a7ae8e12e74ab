/*
 * Finds who uploaded a file by comparing a blank-padded key, built first, with a fixed column
 * slice of each log line until one matches.
 */
#include "duv/editarea/upload_log.h"

#include "common/textutil.h"

namespace {
constexpr size_t kNameColumn = 29;  // 0-based: column 30
constexpr size_t kNameWidth = 12;
constexpr size_t kUploaderColumn = 46;  // column 47
constexpr size_t kMaxLine = 255;
}  // namespace

std::string UploadLogKey(std::string_view name, std::string_view extension) {
  return PadRight(std::string(name) + "." + std::string(extension), ' ', static_cast<int>(kNameWidth));
}

// An unpadded key never matches, since it is compared with a full 12-character slice.
std::optional<std::string> FindUploader(std::string_view logText, std::string_view key) {
  // A Ctrl-Z ends a DOS text file.
  logText = logText.substr(0, logText.find('\x1A'));
  size_t pos = 0;
  while (pos < logText.size()) {
    size_t end = logText.find('\n', pos);
    if (end == std::string_view::npos) end = logText.size();
    std::string_view line = logText.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, kMaxLine);
    // A line of 41 to 46 characters can match but yields an empty name; substr past its end would
    // throw.
    if (line.size() >= kNameColumn + kNameWidth && line.substr(kNameColumn, kNameWidth) == key)
      return std::string(line.size() > kUploaderColumn ? line.substr(kUploaderColumn) : std::string_view());
    // After an unterminated last line this passes the size and ends the loop.
    pos = end + 1;
  }
  return std::nullopt;
}
