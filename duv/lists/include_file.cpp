// Include files of the lists, their macros, and the list dates.
#include <cstdio>
#include <ctime>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "platform/dosfs.h"
#include "platform/clock.h"

// std::tm counts years from 1900 and months from 0, so both are shifted here; DayNumber relies on
// the full year and on months 1 to 12.
ListDay TodayFromClock() {
  const std::tm local = plat::LocalTimeNow();
  return ListDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int32_t DayNumber(const ListDay& d) {
  // Days from civil: March-based years make the leap day the last of the year.
  const int64_t y = static_cast<int64_t>(d.year) - (d.month <= 2 ? 1 : 0);
  // Integer division truncates toward zero, so a negative year is first lowered by 399 to round
  // down, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (static_cast<int64_t>(d.month) + 9) % 12;
  // With March as month 0 this gives the days before the month, following the 31/30 pattern: March
  // 0, April 31, May 61.
  const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant moves day 0 to 1 Jan 1970: that date gives era 4 and doe 135080, and 584388 +
  // 135080 - 719468 = 0.
  return static_cast<int32_t>(era * 146097 + doe - 719468);
}

// Subtracting day numbers makes month ends and leap days come out right: on 3 March 2024 a file of
// 25 February 2024 has age 7, so newDays 7 still takes it and 6 does not.
bool IsNewFile(int day, int month, int year2, const ListDay& today, int newDays) {
  const ListDay date{FullYear(year2), month, day};
  const int32_t age = DayNumber(today) - DayNumber(date);
  return age <= newDays;
}

void AppendListDateParts(std::string& out, int day, int month, int year2, const Settings& settings) {
  const std::optional<DateOrder> order = DateOrderOfSetting(settings.AllFilesDateFormat);
  if (!order) return;
  AppendDate(out, day, month, year2 % 100, *order, settings.AllFilesDateSeparator);
}

std::string ListDateParts(int day, int month, int year2, const Settings& settings) {
  std::string out;
  AppendListDateParts(out, day, month, year2, settings);
  return out;
}

std::string ListDate(const ListDay& today, const Settings& settings) {
  return ListDateParts(today.day, today.month, today.year % 100, settings);
}

std::string ExpandIncludeLine(std::string_view line, const IncludeValues& v, char comma,
                              IncludeFieldFilter filter) {
  std::string out;
  size_t shown = 0;  // characters before the filter: what the limit counts
  auto emit = [&](std::string field) {
    // The loop only gets here with shown below kMaxString, so the subtraction cannot wrap. The cut
    // comes before the filter, so an escape the filter adds is never split and does not use up the
    // limit.
    if (shown + field.size() > kMaxString) field.resize(kMaxString - shown);
    shown += field.size();
    out += filter ? filter(field) : field;
  };
  size_t i = 0;
  while (i < line.size() && shown < kMaxString) {
    const char c = line[i];
    if (c != '~') {
      out += c;
      ++shown;
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < line.size() && line[j] == '@') ++j;
    if (j >= line.size()) break;                    // a trailing macro without selector vanishes
    // In "~@@@@a" the width is 6, so 1234 with ',' as comma becomes " 1,234".
    const int width = static_cast<int>(j - i) + 1;  // "~", the "@"s, the selector
    const char sel = line[j];
    // Stepping past the selector before the switch lets an unknown one drop its whole macro while
    // the scan goes on behind it.
    i = j + 1;
    switch (sel) {
      case 'a': emit(PadLeft(FormatThousands(v.a, comma), ' ', width)); break;
      case 'b': emit(PadLeft(FormatThousands(v.b, comma), ' ', width)); break;
      case 'c': emit(PadLeft(FormatThousands(v.c, comma), ' ', width)); break;
      case 'd': emit(PadRight(v.d, ' ', width)); break;
      case 'e': emit(PadLeft(std::to_string(v.e), ' ', width)); break;
      case 'f': {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%3.2f", v.f);
        emit(PadLeft(buf, ' ', width));
        break;
      }
      case '~':
        // A tilde is written like literal text, past the filter and without padding, so "~@~"
        // gives a single tilde too.
        out += '~';
        ++shown;
        break;
      default: break;
    }
  }
  return out;
}

void AppendIncludeFile(std::string& out, const Settings& settings, std::string_view includeName,
                       const IncludeValues& values, IncludeFieldFilter filter) {
  if (includeName.empty()) return;
  // The two parts are joined as they are, so DUVPath has to end with its own separator.
  const auto lines = plat::ReadDosTextFile(settings.DUVPath + std::string(includeName));
  if (!lines) return;
  for (const std::string& line : *lines) {
    if (line.empty()) continue;
    out += ExpandIncludeLine(line, values, settings.CommaChar, filter);
    out += "\r\n";
  }
}

void WriteIncludeFile(plat::AtomicFile& out, const Settings& settings, std::string_view includeName,
                      const IncludeValues& values, IncludeFieldFilter filter) {
  std::string text;
  AppendIncludeFile(text, settings, includeName, values, filter);
  out.Write(text);
}
