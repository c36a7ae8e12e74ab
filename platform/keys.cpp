#include "platform/keys.h"

namespace plat {

int AltScanCode(uint8_t ch) {
  // Scan codes of the letter keys by keyboard row.
  static constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
  if (ch >= '1' && ch <= '9') return kScanAlt1 + (ch - '1');
  if (ch == '0') return kScanAlt1 + 9;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return 0;
}

DecodeResult DecodeKey(std::string_view bytes, bool, bool) {
  DecodeResult r;
  if (bytes.empty()) return r;
  r.status = DecodeStatus::Key;
  r.key.ch = static_cast<uint8_t>(bytes[0]);
  r.used = 1;
  return r;
}

}  // namespace plat
