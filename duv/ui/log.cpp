#include "duv/ui/log.h"

#include "common/settings.h"
#include "common/textutil.h"
#include "platform/dosfs.h"
#include "platform/clock.h"

std::string FormatLogLine(std::string_view message, const std::tm& when) {
  std::string line;
  // No date nor time for a DateFormat above 2.
  if (const std::optional<DateOrder> order = DateOrderOfSetting(g_settings.DateFormat)) {
    line = JoinDate(when.tm_mday, when.tm_mon + 1, (when.tm_year + 1900) % 100, *order, '.');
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
    throw plat::IoError(
        "open", name,
        "the log file can neither be appended to nor created (" + plat::OpenErrorText(f.OpenError()) + ")");
  f.Write(FormatLogLine(message, local) + "\r\n");
  f.Close();
}
