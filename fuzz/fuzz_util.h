// Small pieces the fuzz targets share.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Ends the run as a finding: the property after it did not hold.
#define FUZZ_CHECK(cond)       \
  do {                         \
    if (!(cond)) std::abort(); \
  } while (0)

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A file holding the bytes, at the same path for the whole run (one
// directory per process, so the file layer's directory cache stays warm).
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view bytes) {
    static const std::string path = [] {
      char tmpl[] = "/tmp/duv-fuzz-file-XXXXXX";
      if (!mkdtemp(tmpl)) std::abort();
      return std::string(tmpl) + "/FILE.DAT";
    }();
    path_ = path;
    FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
      std::abort();
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fuzz
