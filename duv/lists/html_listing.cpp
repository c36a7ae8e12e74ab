// The HTML page of one area.
#include "duv/lists/html_listing.h"

#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "duv/state.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

constexpr int kNameColumn = 13;

// dir + separator + name, the separator in the directory's own form; a root
// ("C:\", "/") keeps its single separator.
std::string JoinDirAndName(std::string_view dir, std::string_view name) {
  const char sep = !dir.empty() && dir.front() == '/' ? '/' : '\\';
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.remove_suffix(1);
  std::string out(dir);
  out += sep;
  out += name;
  return out;
}

// NAME.EXT as the page shows and links it.
std::string PageFileName(const FileEntry& e) {
  std::string name = CutString(e.FileName(), 12);
  return g_settings.HTMLLowerCase ? LowerCase(name) : name;
}

constexpr std::string_view kEol = "\r\n";

// One output line per piece of the description, after the columns in `line`.
void AddHtmlDescription(std::string& out, const std::string& line, const FileEntry& e) {
  if (e.lines.empty()) {
    out.append(line).append(kEol);
    return;
  }
  const std::string indent(g_settings.HTMLWriteDLCounters ? 33 : 28, ' ');
  bool first = true;
  for (const std::string& raw : e.lines) {
    const std::string desc = FilterDescription(raw, true);
    for (std::string_view piece : WrapListDescription(desc)) {
      out.append(first ? line : indent);
      AppendHtmlEscaped(out, piece);
      out.append(kEol);
      first = false;
    }
  }
}

// The file line of one entry up to its description; adds to the counts.
std::string HtmlFileColumns(const FileEntry& e, std::string_view baseUrl, const ListDay& today,
                            HtmlPageCounts& counts) {
  ++counts.files;
  const std::string fname = PageFileName(e);
  std::string line;
  if (e.IsMissing()) {
    line = HtmlEscape(PadRight(fname, ' ', kNameColumn)) + "<b>" +
           HtmlEscape(PadRight(g_settings.AllFilesMissingString, ' ', 15)) + "</b>";
  } else {
    line = "<a href=\"" + std::string(baseUrl) + PercentEncode(fname) + "\">" + HtmlEscape(fname) +
           "</a>" + std::string(kNameColumn - fname.size(), ' ');
    line += "<i>" + HtmlEscape(ListDateParts(e.day, e.month, e.year, g_settings)) + "</i>";
    if (IsNewFile(e.day, e.month, e.year, today, g_settings.HTMLNewDays))
      line += "<b>" + HtmlEscape(std::string(1, g_settings.HTMLNewMarker)) + "</b>";
    else
      line += ' ';
    line += " <b>" + FormatSize(e.size) + "</b> ";
    counts.bytes += e.size;
  }
  if (g_settings.HTMLWriteDLCounters) line += "[" + TwoDigits(e.downloadCounter % 100) + "] ";
  counts.downloads += e.downloadCounter;
  return line;
}

std::string HtmlFieldFilter(std::string_view field) { return HtmlEscape(field); }

}  // namespace

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  size_t run = 0;  // start of the characters not copied yet
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '&' && c != '<' && c != '>') continue;
    out.append(text.substr(run, i - run));
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
    run = i + 1;
  }
  out.append(text.substr(run));
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendHtmlEscaped(out, text);
  return out;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ProposedHtmlFileName(const FileCfgRecord& area, std::string_view startDir) {
  const std::string number = std::to_string(area.recordNumber);
  std::string name;
  switch (g_settings.HTMLNaming) {
    case 0: name = JoinDirAndName(startDir, "AREA" + PadLeft(number, '0', 4) + ".HTM"); break;
    case 1: name = JoinDirAndName(startDir, "AREA" + number + ".HTM"); break;
    case 2: name = JoinDirAndName(area.filePath, "FILES.HTM"); break;
    default: break;
  }
  return CutString(name, kMaxHtmlFileName);
}

std::string HtmlListingBody(const EntryList& list, std::string_view baseUrl, const ListDay& today,
                            HtmlPageCounts& counts) {
  std::string out;
  out.reserve(static_cast<size_t>(list.Count()) * 256);  // a file line, its link and some text
  out += "<pre>\r\n";
  if (list.Empty()) out += "Empty area.\r\n";
  for (const auto& ref : list.entries) {
    const FileEntry& e = *ref;
    if (e.IsText()) {
      for (const std::string& text : e.lines) {
        AppendHtmlEscaped(out, text);
        out.append(kEol);
      }
      continue;
    }
    AddHtmlDescription(out, HtmlFileColumns(e, baseUrl, today, counts), e);
  }
  out += "</pre>\r\n";
  return out;
}

bool WriteHtmlListing(std::string_view fileName, EntryList& list, const FileCfgRecord& area,
                      FilesBbsLayout layout, std::string_view baseUrl, const ListDay& today) {
  try {
    CheckAreaEntries(list, area, layout);
    plat::AtomicFile out;
    out.Begin(fileName);
    IncludeValues head;
    head.a = area.level;
    head.d = ListAreaName(area);
    head.e = area.recordNumber;
    WriteIncludeFile(out, g_settings.HTMLHead, head, HtmlFieldFilter);
    HtmlPageCounts counts;
    out.Write(HtmlListingBody(list, baseUrl, today, counts));
    IncludeValues foot;
    foot.a = counts.files;
    foot.b = counts.downloads;
    foot.c = counts.bytes;
    foot.f = counts.files == 0 ? 0.0
                               : static_cast<double>(counts.downloads) / static_cast<double>(counts.files);
    WriteIncludeFile(out, g_settings.HTMLFoot, foot, HtmlFieldFilter);
    out.Commit();
  } catch (const plat::IoError&) {
    return false;
  }
  return true;
}

namespace {

// Row 25 holds the error, the name cut at its start (its end names the file)
// and the ENTER prompt within 79 columns.
constexpr size_t kErrorNameRoom = 79 - 15 - 8 - 23;

std::string NameTail(const std::string& name, size_t max) {
  if (name.size() <= max) return name;
  return "..." + name.substr(name.size() - (max - 3));
}

void ShowWriteError(const std::string& fileName) {
  Beep(kBeepError);
  ClearMessageLine();
  WriteColor("@X04\xC4@X0C\xC4 @X0FC@X07an't write @X0B");
  // The name as typed (printable characters only): no colour codes are read from it.
  plat::Con().screen.Write(NameTail(fileName, kErrorNameRoom));
  WriteColor("@X0F ! @X0C\xC4@X04\xC4   ");
  WaitForEnter();
}

}  // namespace

void CreateHtmlListing(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout) {
  ClearMessageLine();
  WriteColor("@X07HTML file @X0F: ");
  std::string fileName = ProposedHtmlFileName(area, g_state.startDir);
  if (LineInput(13, 25, fileName, 67, kInputAny) == kExitEsc) return;
  fileName = CutString(fileName, kMaxHtmlFileName);
  if (fileName.empty()) return;

  ClearMessageLine();
  WriteColor("@X07Base URL @X0F: ");
  std::string baseUrl;
  if (LineInput(12, 25, baseUrl, 68, kInputAny) == kExitEsc) return;
  baseUrl = CutString(baseUrl, kMaxHtmlBaseUrl);

  ShowBusyLine(" Writing HTML...");
  plat::Delay(250);
  if (!WriteHtmlListing(fileName, list, area, layout, baseUrl, TodayFromClock()))
    ShowWriteError(fileName);
}
