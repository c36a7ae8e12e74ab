// Little-endian fields of binary records, read and written at their offsets.
// Reads outside the buffer give 0 or an empty text, so a short record can
// never be read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

uint8_t GetU8(std::string_view rec, size_t off);
uint16_t GetU16(std::string_view rec, size_t off);
uint32_t GetU32(std::string_view rec, size_t off);
// Zero-terminated text in a field of size bytes: up to the first zero byte,
// or the whole field when it has none.
std::string GetZString(std::string_view rec, size_t off, size_t size);

// Writers need the record to hold the field already.
void PutU8(std::string& rec, size_t off, uint8_t v);
void PutU16(std::string& rec, size_t off, uint16_t v);
void PutU32(std::string& rec, size_t off, uint32_t v);
// The text cut to size - 1 characters, then zeros to the end of the field.
void PutZString(std::string& rec, size_t off, size_t size, std::string_view s);
