// fuzz-libs: test_support
// The line input editor driven by any keys: the text never grows beyond the
// field, and the field's row is the only one drawn on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "duv/ui/line_input.h"
#include "platform/console.h"
#include "tests/support/scripted_backend.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  plat::ScriptedBackend& sb = plat::UseScriptedBackend();
  plat::EnterFullScreen();
  const int width = 1 + data[0] % 79;
  const int column = 1 + data[1] % (81 - width);
  const auto mode = static_cast<InputMode>(data[2] % 3);
  for (size_t i = 3; i + 1 < size; i += 2) sb.PushKey(plat::Key{data[i], data[i + 1], 0});
  sb.PushKey(plat::Key{27, 1, 0});  // ESC always ends it
  std::string text = "start";
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  try {
    text = LineInput({column, 25, width, mode}, text).text;
  } catch (const plat::ScriptExhausted&) {
  }
  FUZZ_CHECK(static_cast<int>(text.size()) <= width);
  for (int row = 1; row < 25; ++row)
    for (int col = 1; col <= 80; ++col) FUZZ_CHECK(plat::Con().screen.At(col, row).ch == ' ');
  return 0;
}
