// Upload log reader: any log text and any file key; an uploader found is the
// tail of one line, never longer than a line can be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "duv/editarea/upload_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first 12 bytes are the key (as UploadLogKey gives it), the rest the log.
  if (size < 12) return 0;
  const std::string_view key = bytes.substr(0, 12);
  const std::string_view log = bytes.substr(12);
  if (const auto who = FindUploader(log, key)) {
    if (who->size() > 255 - 46 || who->find('\n') != std::string::npos) std::abort();
    if (!who->empty() && log.find(*who) == std::string_view::npos) std::abort();
  }
  FindUploader(log, UploadLogKey(key.substr(0, 8), key.substr(8, 3)));
  return 0;
}
