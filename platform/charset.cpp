// Which character set the terminal speaks, and the screen's characters in it.
#include "platform/charset.h"

#include <langinfo.h>
#include <locale.h>

#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/env.h"

namespace plat {

namespace {

bool IsUtf8Name(std::string_view name) {
  const std::string s = AsciiLowerCopy(std::string(name));
  return s == "utf-8" || s == "utf8";
}

bool EndsInUtf8(std::string_view localeName) {
  const size_t dot = localeName.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = localeName.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));  // de_DE.UTF-8@euro
  return IsUtf8Name(codeset);
}

// The locale name the C library would load for LC_CTYPE.
std::string LocaleName() {
  for (const char* n : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string v = GetEnv(n);
    if (!v.empty()) return v;
  }
  return "C";
}

// Look-alikes for the control-range glyphs on a terminal that takes raw
// bytes: the bytes themselves would act as controls.
uint8_t RawGlyph(uint8_t ch) {
  if (ch >= 0x20 && ch != 0x7F) return ch;
  switch (ch) {
    case 0: return ' ';
    case 7: return 0xF9;
    case 8: return 0xDB;
    case 16:
    case 26: return '>';
    case 17:
    case 27: return '<';
    case 24:
    case 30:
    case 0x7F: return '^';
    case 25:
    case 31: return 'v';
    default: return '*';
  }
}

char AsciiGlyph(uint8_t ch) {
  if (ch < 0x80) {
    const uint8_t raw = RawGlyph(ch);
    return raw < 0x80 ? static_cast<char>(raw) : (ch == 8 ? '#' : '*');
  }
  if (ch == 0xB3 || ch == 0xBA) return '|';
  if (ch == 0xC4 || ch == 0xCD) return '-';
  if ((ch >= 0xB4 && ch <= 0xDA)) return '+';  // corners, tees and crosses
  if (ch >= 0xB0 && ch <= 0xB2) return '#';    // shades
  if (ch >= 0xDB && ch <= 0xDF) return '#';    // blocks and half blocks
  return '?';
}

}  // namespace

Charset ChooseCharset(std::string_view override, const char* codeset, std::string_view localeName,
                      Charset otherCodeset) {
  const std::string o = AsciiLowerCopy(std::string(override));
  if (o == "utf8" || o == "utf-8") return Charset::Utf8;
  if (o == "cp437") return Charset::Cp437;
  if (o == "ascii") return Charset::Ascii;
  if (codeset != nullptr) return IsUtf8Name(codeset) ? Charset::Utf8 : otherCodeset;
  return EndsInUtf8(localeName) ? Charset::Utf8 : otherCodeset;
}

Charset TerminalCharset(Charset otherCodeset) {
  // The locale is loaded as setlocale(LC_CTYPE, "") loads it, but into a
  // locale object of its own: the program's C locale stays, so <cctype> on
  // code page 437 bytes and the list workers' threads are untouched.
  const std::string override = GetEnv("DUV_CHARSET");
  locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr))
    return ChooseCharset(override, nullptr, LocaleName(), otherCodeset);
  const std::string codeset = ::nl_langinfo_l(CODESET, loc);
  ::freelocale(loc);
  return ChooseCharset(override, codeset.c_str(), LocaleName(), otherCodeset);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendCp437Glyph(std::string& out, uint8_t ch, Charset cs) {
  switch (cs) {
    case Charset::Cp437: out.push_back(static_cast<char>(RawGlyph(ch))); return;
    case Charset::Ascii: out.push_back(AsciiGlyph(ch)); return;
    case Charset::Utf8: {
      const char32_t cp = Cp437ToUnicode(ch);
      AppendUtf8(out, cp == 0 ? U' ' : cp);
      return;
    }
  }
}

std::string EncodeCp437Text(std::string_view text, Charset cs) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t') out.push_back(c);  // a tab keeps its meaning in a line
    else AppendCp437Glyph(out, static_cast<uint8_t>(c), cs);
  }
  return out;
}

}  // namespace plat
