#include "duv/ui/log.h"

#include <cstdio>

#include "common/settings.h"
#include "platform/dosfs.h"
#include "platform/clock.h"

namespace {

std::string TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", ((n % 100) + 100) % 100);
  return buf;
}

}  // namespace

std::string FormatLogLine(std::string_view message, const std::tm& when) {
  std::string line;
  const std::string day = TwoDigits(when.tm_mday);
  const std::string month = TwoDigits(when.tm_mon + 1);
  const std::string year = TwoDigits(when.tm_year + 1900);
  if (g_settings.DateFormat <= 2) {
    switch (g_settings.DateFormat) {
      case 0: line = day + "." + month + "." + year; break;
      case 1: line = month + "." + day + "." + year; break;
      default: line = year + "." + month + "." + day; break;
    }
    line += ' ';
    line += TwoDigits(when.tm_hour) + ":" + TwoDigits(when.tm_min) + ":" + TwoDigits(when.tm_sec);
    line += ' ';
  }
  line += "DUV  ";
  line.append(message);
  return line;
}

void WriteLog(std::string_view message) {
  const std::string& name = g_settings.LogFile;
  if (name.empty()) return;
  const std::tm local = plat::LocalTimeNow();
  plat::File f;
  // Create only a missing file: a log that exists but refuses the append is
  // never truncated.
  if (!f.Open(name, plat::File::Mode::Append) &&
      (plat::PathExists(name) || !f.Open(name, plat::File::Mode::Create)))
    throw plat::IoError("open", name, "the log file can neither be appended to nor created");
  f.Write(FormatLogLine(message, local) + "\r\n");
  f.Close();
}
