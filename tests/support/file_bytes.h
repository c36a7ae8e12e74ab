// The whole content of a file as bytes, for comparing outputs in tests.
#pragma once

#include <filesystem>
#include <string>

// Empty when the file cannot be read.
std::string FileBytes(const std::filesystem::path& p);
