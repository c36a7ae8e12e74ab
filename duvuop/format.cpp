/*
 * Walks the format text once, copying plain characters and replacing each conversion with its
 * formatted value. The index i stays on the "%" while j reads ahead, so an unfinished or unknown
 * conversion can be copied just as it stood. Arguments are taken strictly in order through next.
 */
#include "duvuop/format.h"

#include <algorithm>

namespace uop {

std::string FormatText(std::string_view format, const FormatArgs& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    bool left = false;
    if (j < format.size() && format[j] == '-') left = true, ++j;
    size_t width = 0, precision = std::string::npos;
    // Capping at every digit keeps a long run of digits from overflowing.
    while (j < format.size() && format[j] >= '0' && format[j] <= '9')
      width = std::min<size_t>(width * 10 + static_cast<size_t>(format[j++] - '0'), 255);
    if (j < format.size() && format[j] == '.') {
      precision = 0;
      ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9')
        precision = std::min<size_t>(precision * 10 + static_cast<size_t>(format[j++] - '0'), 255);
    }
    if (j < format.size() && format[j] == 'l') ++j;
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    const char conv = format[j];
    std::string field;
    if (conv == '%') {
      out += '%';
      i = j;
      continue;
    } else if (conv == 's') {
      if (next < args.size())
        if (const auto* s = std::get_if<std::string>(&args[next])) field = *s;
      // The argument is used up even when it holds the other type, so later conversions keep their
      // places.
      ++next;
      if (precision != std::string::npos) field = field.substr(0, precision);
    } else if (conv == 'd' || conv == 'i' || conv == 'u') {
      int32_t v = 0;
      if (next < args.size())
        if (const auto* n = std::get_if<int32_t>(&args[next])) v = *n;
      ++next;
      field = conv == 'u' ? std::to_string(static_cast<uint32_t>(v)) : std::to_string(v);
    } else {
      out.append(format.substr(i, j - i + 1));
      i = j;
      continue;
    }
    // Width only pads: with "%-5.5s", "ab" gains three trailing spaces, while "abcdefg" was
    // already cut to "abcde".
    if (field.size() < width) {
      const std::string pad(width - field.size(), ' ');
      field = left ? field + pad : pad + field;
    }
    out += field;
    i = j;
  }
  return out;
}

}  // namespace uop
