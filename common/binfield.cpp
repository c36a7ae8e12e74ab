/*
 * Reads and writes little-endian integers and zero-terminated texts at byte offsets of a record.
 * The 16-bit and 32-bit functions are built on GetU8 and PutU8, so neither the byte order of the
 * host nor the alignment of the field matters.
 */
#include "common/binfield.h"

#include <algorithm>

uint8_t GetU8(std::string_view rec, size_t off) {
  return off < rec.size() ? static_cast<uint8_t>(rec[off]) : 0;
}

uint16_t GetU16(std::string_view rec, size_t off) {
  // The bytes 34 12 (hex) give 0x1234; a missing high byte counts as 0.
  return static_cast<uint16_t>(GetU8(rec, off) | GetU8(rec, off + 1) << 8);
}

uint32_t GetU32(std::string_view rec, size_t off) {
  return static_cast<uint32_t>(GetU16(rec, off)) | static_cast<uint32_t>(GetU16(rec, off + 2)) << 16;
}

std::string GetZString(std::string_view rec, size_t off, size_t size) {
  // substr would throw for an offset beyond the end.
  if (off >= rec.size()) return {};
  std::string_view field = rec.substr(off, size);
  return std::string(field.substr(0, field.find('\0')));
}

void PutU8(std::string& rec, size_t off, uint8_t v) { rec.at(off) = static_cast<char>(v); }

void PutU16(std::string& rec, size_t off, uint16_t v) {
  PutU8(rec, off, static_cast<uint8_t>(v & 0xFF));
  PutU8(rec, off + 1, static_cast<uint8_t>(v >> 8));
}

void PutU32(std::string& rec, size_t off, uint32_t v) {
  PutU16(rec, off, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(rec, off + 2, static_cast<uint16_t>(v >> 16));
}

void PutZString(std::string& rec, size_t off, size_t size, std::string_view s) {
  // With size 0, size - 1 would wrap around.
  if (size == 0) return;
  (void)rec.at(off + size - 1);
  // One byte is kept for the terminator: a field of 13 takes 12 characters.
  const size_t n = std::min(s.size(), size - 1);
  std::copy_n(s.data(), n, rec.begin() + static_cast<std::ptrdiff_t>(off));
  std::fill_n(rec.begin() + static_cast<std::ptrdiff_t>(off + n), size - n, '\0');
}
