/*
 * Copies whole files between disk and memory in binary mode, so line ends and zero bytes pass
 * through unchanged.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& p, std::string_view bytes) {
  // Must come first: opening an ofstream creates the file but not its folders.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
