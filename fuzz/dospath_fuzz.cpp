// DOS path parsing and resolution on any text: a path never resolves outside
// its drive's directory, an entry's name never leads out of its area, and
// a name DOS cannot hold becomes a valid DOS name.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/textutil.h"
#include "platform/dosfs.h"
#include "fuzz/fuzz_util.h"

namespace {

const std::string& DriveRoot() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/duv-fuzz-path-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    std::filesystem::create_directories(std::string(tmpl) + "/AREA/Sub");
    setenv("DUV_DRIVE_X", tmpl, 1);
    return std::string(tmpl);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = DriveRoot();
  const std::string_view text = fuzz::AsText(data, size);
  const plat::DosPath p = plat::ParseDosPath(text);
  for (const std::string& part : p.parts) FUZZ_CHECK(!part.empty());

  // On drive X: whatever follows, the host path stays under its root.
  const std::string host = plat::ResolvePath("X:\\" + std::string(text));
  if (!host.empty() && text.find('\0') == std::string_view::npos)
    FUZZ_CHECK(host == root || host.compare(0, root.size() + 1, root + "/") == 0);

  // An entry name and extension from a FILES.BBS line: inside the area or refused.
  const size_t cut = size / 2;
  const auto joined = plat::JoinEntryPath("X:\\AREA", text.substr(0, cut), text.substr(cut));
  if (joined) {
    const std::string where = plat::ResolvePath(*joined);
    FUZZ_CHECK(where.compare(0, root.size() + 6, root + "/AREA/") == 0);
    FUZZ_CHECK(where.find('/', root.size() + 6) == std::string::npos);
  }

  // An uploaded name DOS cannot hold, given a DOS name by adopt: always a
  // valid 8.3 name, whatever the bytes and the serial.
  const std::string dosName = DosNameFor(text, static_cast<int>(size % 10000));
  FUZZ_CHECK(plat::IsValidDosName(dosName));
  return 0;
}
