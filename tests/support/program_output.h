// What a program wrote to its two streams, checked against the case of a
// table: a stream's wanted text is its start, an empty one means the stream
// stays empty; no line of either is wider than 79 columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One run of a program's command line and what it should give.
struct ProgramCase {
  std::vector<std::string> args;
  int code;
  const char* out;  // the start of standard output
  const char* err;  // the start of standard error
};

void ExpectProgramOutput(const std::string& out, const std::string& err, std::string_view wantOut,
                         std::string_view wantErr);
