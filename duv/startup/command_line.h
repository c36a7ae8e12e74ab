// DUV's command line: the options that answer before the board is read
// (--help, --version, a bad option) and those that choose what runs, then the
// action letter and the list tag as the sysop typed them.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "duv/lists/html_site.h"

struct DuvCommandLine {
  enum class Run {
    Board,    // the action of params, or the main menu without one
    Check,    // --check: what the board's files are and where, nothing changed
    Help,     // --help, -h
    Version,  // --version
    Error,    // a bad command line: error says what is wrong
  };
  Run run = Run::Board;
  std::vector<std::string> params;  // action and tag; only their first characters count
  // --html-site DIR (with --base-url, --max-level): the web site of the board
  // instead of an action.
  std::optional<HtmlSiteOptions> site;
  std::string error;
};

// Exit code of a bad command line (the usage went to standard error).
inline constexpr int kExitUsage = 2;

DuvCommandLine ParseDuvCommandLine(const std::vector<std::string>& args);

// Answers the runs that need no board (help, version, a bad command line) on
// out or err and gives their exit code; nullopt for the others.
std::optional<int> AnswerWithoutBoard(const DuvCommandLine& line, std::ostream& out, std::ostream& err);
