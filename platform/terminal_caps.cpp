// The terminal's capabilities from its terminfo entry. The decoding of keys
// stays the program's own (it keeps the DOS key meanings); terminfo decides
// which screen features are used at all. Where an entry's sequence is the
// common ANSI one, that form is sent, so that every xterm-like terminal gets
// the same bytes.
#include <term.h>

#include <string>

#include "platform/terminal.h"

#undef lines  // term.h names every capability as a macro
#undef columns

namespace plat {

namespace {

// A string capability without the delay marks ($<5>) of old entries; empty
// when the entry lacks it.
std::string Cap(const char* name) {
  const char* s = ::tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      while (*p && *p != '>') ++p;
      if (!*p) break;
      continue;
    }
    out.push_back(*p);
  }
  return out;
}

std::string Param(const std::string& cap, long a, long b = 0) {
  if (cap.empty()) return {};
  const char* s = ::tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// The Linux console sets its cursor shapes with CSI ? n c.
void LinuxShapes(TermCaps& caps) {
  caps.underline = "\x1b[?2c";
  caps.block = "\x1b[?6c";
  caps.shapeReset = "\x1b[?0c";
}

}  // namespace

TermCaps CapsForTerm(const std::string& term) {
  TermCaps caps;
  caps.term = term;
  caps.linuxConsole = term == "linux" || term.starts_with("linux-");
  if (term.empty() || term == "dumb") {
    caps.placesCursor = false;
    return caps;
  }
  int err = 0;
  TERMINAL* saved = cur_term;
  if (::setupterm(term.c_str(), -1, &err) != 0 || err != 1) {
    // Not in the database here (a newer terminal over ssh): the xterm-like
    // set, which almost every terminal understands; no mouse reports that
    // might not be understood.
    if (saved) ::set_curterm(saved);
    caps.enterAlt = "\x1b[?1049h";
    caps.leaveAlt = "\x1b[?1049l";
    caps.wrapOff = "\x1b[?7l";
    caps.wrapOn = "\x1b[?7h";
    caps.hide = "\x1b[?25l";
    caps.show = "\x1b[?25h";
    caps.underline = "\x1b[3 q";
    caps.block = "\x1b[1 q";
    caps.shapeReset = "\x1b[0 q";
    if (caps.linuxConsole) {
      caps.enterAlt = caps.leaveAlt = "";
      LinuxShapes(caps);
    }
    return caps;
  }
  caps.known = true;
  const std::string cup = Cap("cup");
  caps.placesCursor = !cup.empty();
  if (Param(cup, 9, 19) != "\x1b[10;20H") caps.cup = cup;
  const std::string clear = Cap("clear");
  if (!Has(clear, "\x1b[H") || !Has(clear, "\x1b[")) caps.clear = clear;
  caps.enterAlt = Cap("smcup");
  caps.leaveAlt = Cap("rmcup");
  caps.wrapOff = Cap("rmam");
  caps.wrapOn = Cap("smam");
  const std::string civis = Cap("civis"), cnorm = Cap("cnorm");
  caps.hide = Has(civis, "\x1b[?25l") ? "\x1b[?25l" : civis;
  caps.show = Has(cnorm, "\x1b[?25h") ? "\x1b[?25h" : cnorm;
  if (caps.hide.empty() || caps.show.empty()) caps.hide = caps.show = "";
  const std::string ss = Cap("Ss");
  if (caps.linuxConsole) {
    LinuxShapes(caps);
  } else if (!ss.empty()) {
    caps.underline = Param(ss, 3);  // blinking, as the PC's
    caps.block = Param(ss, 1);
    caps.shapeReset = Param(ss, 0);
  }
  const int colours = ::tigetnum("colors");
  const bool setaf = !Cap("setaf").empty() && !Cap("setab").empty();
  caps.colours = !setaf || colours < 8 ? 0 : colours >= 16 ? 16 : 8;
  caps.bold = !Cap("bold").empty();
  caps.reverse = !Cap("rev").empty();
  caps.blink = !Cap("blink").empty();
  // Mouse: the entry's own switch (XM, xterm), else any terminal that
  // reports the mouse at all (kmous) gets the xterm switches; both ask for
  // SGR reports, and the key decoder also reads the older X10 form that
  // terminals without SGR send instead.
  const std::string xm = Cap("XM");
  if (!xm.empty()) {
    caps.mouseOn = Param(xm, 1);
    caps.mouseOff = Param(xm, 0);
  } else if (!Cap("kmous").empty() && !caps.linuxConsole) {
    caps.mouseOn = "\x1b[?1000h\x1b[?1006h";
    caps.mouseOff = "\x1b[?1006l\x1b[?1000l";
  }
  ::del_curterm(cur_term);
  if (saved) ::set_curterm(saved);
  return caps;
}

void ApplyUserChoices(TermCaps& caps, bool noColour, bool noMouse) {
  if (noColour) caps.colours = 0;
  if (noMouse) caps.mouseOn = caps.mouseOff = "";
}

}  // namespace plat

namespace plat {

std::string CursorTo(const TermCaps& caps, int col, int row) {
  if (caps.cup.empty()) return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  return Param(caps.cup, row - 1, col - 1);
}

}  // namespace plat
