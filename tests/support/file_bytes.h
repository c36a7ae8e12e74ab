// Reading and writing whole files in tests: the one file reader and writer
// of the test kit.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The whole content of a file as bytes; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& p);
// Writes the bytes as the whole file, its missing folders made.
void WriteFileBytes(const std::filesystem::path& p, std::string_view bytes);
