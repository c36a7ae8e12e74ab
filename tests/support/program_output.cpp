/*
 * Checks two captured streams one after the other with non-fatal expectations, so a mismatch in
 * the first does not hide one in the second.
 */
#include "tests/support/program_output.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

void ExpectStream(const std::string& got, std::string_view want, const char* name) {
  // substr stops at the end of got, so output shorter than want fails the comparison instead of
  // throwing.
  if (want.empty()) EXPECT_EQ(got, "") << name << " should stay empty";
  else EXPECT_EQ(got.substr(0, want.size()), want) << name << ":\n" << got;
  std::istringstream lines(got);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << name << ": " << line;
}

}  // namespace

void ExpectProgramOutput(const std::string& out, const std::string& err, std::string_view wantOut,
                         std::string_view wantErr) {
  ExpectStream(out, wantOut, "standard output");
  ExpectStream(err, wantErr, "standard error");
}
