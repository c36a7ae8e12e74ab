/*
 * Reads a file in binary mode through stream iterators into one string.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
