// The HTML page of one area.
#include "duv/lists/html_listing.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

// One more than the 12 characters a PageName can hold, so kNameColumn - fname.size() is at least 1
// and the unsigned subtraction cannot wrap.
constexpr int kNameColumn = 13;

// dir + separator + name, the separator in the directory's own form; a root
// ("C:\", "/") keeps its single separator.
std::string JoinDirAndName(std::string_view dir, std::string_view name) {
  // The first character alone decides: "/srv/files" is joined with "/", "C:\FILES" with "\".
  const char sep = !dir.empty() && dir.front() == '/' ? '/' : '\\';
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.remove_suffix(1);
  // A root has lost its separator by now: "/" is empty and "C:\" is "C:", so the one added next
  // gives "/NAME" or "C:\NAME".
  std::string out(dir);
  out += sep;
  out += name;
  return out;
}

// NAME.EXT as the page shows and links it, at most 12 characters: built in
// place, as the page writes one for every entry.
struct PageName {
  // Not NUL-terminated: size says how much is valid. View() points into this object, so it must
  // not outlive it.
  char text[12];
  size_t size = 0;
  std::string_view View() const { return {text, size}; }
};

PageName PageFileName(const FileEntry& e, const Settings& s) {
  PageName n;
  const bool lower = s.HTMLLowerCase;
  const auto put = [&](std::string_view part) {
    for (const char c : part) {
      // Whatever does not fit is dropped; 8 characters, the dot and 3 more fill the 12 bytes
      // exactly.
      if (n.size == sizeof n.text) return;
      n.text[n.size++] = lower ? plat::AsciiLower(c) : c;
    }
  };
  put(e.name);
  put(".");
  put(e.extension);
  return n;
}

constexpr std::string_view kEol = "\r\n";

void AppendSpaces(std::string& out, size_t count) { out.append(count, ' '); }

// One output line per piece of the description; the first piece follows the
// columns already in out. scratch keeps its storage from entry to entry.
void AddHtmlDescription(std::string& out, const FileEntry& e, const Settings& s, size_t extraIndent,
                        std::string& scratch) {
  // The file columns leave their line open, so an entry without a description still has to end it
  // here.
  if (e.lines.empty()) {
    out.append(kEol);
    return;
  }
  // Matches the columns of AddHtmlFileColumns: 13 for the name and 15 for the missing text make
  // 28, and the counter "[nn] " adds 5. Change them together.
  const size_t indent = extraIndent + (s.HTMLWriteDLCounters ? 33 : 28);
  // Set once per entry, not per description line: pieces of the second and later lines are
  // indented too.
  bool first = true;
  for (const std::string& raw : e.lines) {
    std::string_view desc = std::string_view(raw).substr(0, kMaxString);
    if (DescriptionNeedsFilter(raw, true, s)) {
      // desc points into scratch from here on, so scratch must stay untouched until the pieces are
      // written. Text that needs no filtering is used without a copy.
      scratch = FilterDescription(raw, true, s);
      desc = scratch;
    }
    ForEachListDescriptionPiece(desc, [&](std::string_view piece) {
      if (!first) AppendSpaces(out, indent);
      AppendHtmlEscaped(out, piece);
      out.append(kEol);
      first = false;
    });
  }
}

// The file line of one entry up to its description; adds to the counts.
void AddHtmlFileColumns(std::string& out, const FileEntry& e, const HtmlPageContext& c,
                        HtmlPageCounts& counts, std::string& scratch) {
  const Settings& s = c.settings;
  ++counts.files;
  const PageName name = PageFileName(e, s);
  const std::string_view fname = name.View();
  if (e.IsMissing()) {
    AppendHtmlEscaped(out, fname);
    AppendSpaces(out, kNameColumn - fname.size());
    out += "<b>";
    // Cut before escaping, and padded by the unescaped length: "&amp;" is five bytes in the page
    // but one column on the screen.
    const std::string_view missing = std::string_view(s.AllFilesMissingString).substr(0, 15);
    AppendHtmlEscaped(out, missing);
    AppendSpaces(out, 15 - missing.size());
    out += "</b>";
  } else {
    out += "<a href=\"";
    out += c.baseUrl;
    // The same name is encoded twice, by place: "A&B.ZIP" becomes "A%26B.ZIP" in the link and
    // "A&amp;B.ZIP" in the text.
    AppendPercentEncoded(out, fname);
    out += "\">";
    AppendHtmlEscaped(out, fname);
    out += "</a>";
    AppendSpaces(out, kNameColumn - fname.size());
    out += "<i>";
    // The date is appended, and scratch may still hold the previous use's text.
    scratch.clear();
    AppendListDateParts(scratch, e.day, e.month, e.year, s);
    AppendHtmlEscaped(out, scratch);
    out += "</i>";
    if (IsNewFile(e.day, e.month, e.year, c.today, s.HTMLNewDays)) {
      out += "<b>";
      AppendHtmlEscaped(out, std::string_view(&s.HTMLNewMarker, 1));
      out += "</b>";
    } else {
      // Takes the one column of the new marker, so the sizes stay aligned.
      out += ' ';
    }
    out += " <b>";
    out += FormatSize(e.size);
    out += "</b> ";
    counts.bytes += e.size;
  }
  if (s.HTMLWriteDLCounters) {
    out += '[';
    // Two digits keep the column width: 1234 downloads show as [34], while the page total below
    // gets all 1234.
    AppendTwoDigits(out, e.downloadCounter % 100);
    out += "] ";
  }
  counts.downloads += e.downloadCounter;
}

// The bytes the page writes as entities.
constexpr auto kHtmlSpecial = [] {
  std::array<bool, 256> special{};
  special['&'] = special['<'] = special['>'] = true;
  return special;
}();

// Any of the 8 bytes at p is one of them (the zero-byte test of word ^ pattern).
bool HasHtmlSpecial8(const char* p) {
  // XOR with the repeated character turns a matching byte into 0; subtracting 1 from it then sets
  // its high bit, which ~v lets through. For '<', 0x3C ^ 0x3C is 0, giving 0xFF & 0xFF & 0x80 =
  // 0x80. A borrow can also mark a neighbouring byte, so the result tells whether there is a
  // match, not where.
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  uint64_t word;
  // memcpy because p may be unaligned. The caller must have 8 readable bytes at p.
  std::memcpy(&word, p, sizeof word);
  const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return (zeroByte(word ^ (kOnes * '&')) | zeroByte(word ^ (kOnes * '<')) | zeroByte(word ^ (kOnes * '>'))) !=
         0;
}

std::string HtmlFieldFilter(std::string_view field) { return HtmlEscape(field); }

}  // namespace

// Copies the stretches between special characters in one piece, skipping 8 bytes at a time and
// then single bytes to find the exact position.
void AppendHtmlEscaped(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* const run = p;
    while (end - p >= 8 && !HasHtmlSpecial8(p)) p += 8;
    while (p != end && !kHtmlSpecial[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    // The last branch takes '>' by elimination. A further character in kHtmlSpecial needs its own
    // branch here and its own pattern in HasHtmlSpecial8.
    out += *p == '&'   ? std::string_view("&amp;")
           : *p == '<' ? std::string_view("&lt;")
                       : std::string_view("&gt;");
    ++p;
  }
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendHtmlEscaped(out, text);
  return out;
}

void AppendPercentEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // Unsigned, as a character above 0x7F could be negative and index kHex out of range; 0xE9
    // becomes "%E9".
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
}

std::string PercentEncode(std::string_view text) {
  std::string out;
  AppendPercentEncoded(out, text);
  return out;
}

std::string ProposedHtmlFileName(const FileCfgRecord& area, std::string_view startDir, int naming) {
  const std::string number = std::to_string(area.recordNumber);
  std::string name;
  switch (naming) {
    // The number is held to four digits, so SitePageName changes to naming 1 for areas above 9999.
    case 0: name = JoinDirAndName(startDir, "AREA" + PadLeft(number, '0', 4) + ".HTM"); break;
    case 1: name = JoinDirAndName(startDir, "AREA" + number + ".HTM"); break;
    case 2: name = JoinDirAndName(area.filePath, "FILES.HTM"); break;
    default: break;
  }
  return CutString(name, kMaxHtmlFileName);
}

std::string HtmlPageFileName(const FileEntry& e, const Settings& s) {
  return std::string(PageFileName(e, s).View());
}

// Must build the same target as the href in AddHtmlFileColumns, or the links in files.json and in
// the pages would differ.
std::string HtmlFileLink(const FileEntry& e, const HtmlPageContext& c) {
  std::string link(c.baseUrl);
  AppendPercentEncoded(link, PageFileName(e, c.settings).View());
  return link;
}

void AppendHtmlEntry(std::string& out, const FileEntry& e, const HtmlPageContext& c, HtmlPageCounts& counts,
                     size_t indent) {
  std::string scratch;
  // Text entries leave counts alone and ignore indent.
  if (e.IsText()) {
    for (const std::string& text : e.lines) {
      AppendHtmlEscaped(out, text);
      out.append(kEol);
    }
    return;
  }
  // The columns must come first: they leave the line open for the description's first piece. Both
  // share scratch, one after the other.
  AddHtmlFileColumns(out, e, c, counts, scratch);
  AddHtmlDescription(out, e, c.settings, indent, scratch);
}

void AppendHtmlInclude(std::string& out, const Settings& s, std::string_view includeName,
                       const IncludeValues& values) {
  AppendIncludeFile(out, s, includeName, values, HtmlFieldFilter);
}

void AppendHtmlPageHead(std::string& out, const FileCfgRecord& area, const Settings& s) {
  IncludeValues head;
  head.a = area.level;
  head.d = ListAreaName(area, s);
  head.e = area.recordNumber;
  AppendHtmlInclude(out, s, s.HTMLHead, head);
}

void AppendHtmlPageFoot(std::string& out, const HtmlPageCounts& counts, const Settings& s) {
  IncludeValues foot;
  foot.a = counts.files;
  foot.b = counts.downloads;
  foot.c = counts.bytes;
  // An area without files gives 0.0 instead of dividing by zero; 5 downloads over 2 files give
  // 2.5.
  foot.f = counts.files == 0 ? 0.0
                             : static_cast<double>(counts.downloads) / static_cast<double>(counts.files);
  AppendHtmlInclude(out, s, s.HTMLFoot, foot);
}

std::string HtmlListingBody(const EntryList& list, const HtmlPageContext& c, HtmlPageCounts& counts) {
  std::string out;
  out.reserve(static_cast<size_t>(list.Count()) * 256);  // a file line, its link and some text
  out += "<pre>\r\n";
  if (list.Empty()) out += "Empty area.\r\n";
  for (const auto& ref : list.entries) AppendHtmlEntry(out, *ref, c, counts);
  out += "</pre>\r\n";
  return out;
}

bool WriteHtmlListing(std::string_view fileName, EntryList& list, const FileCfgRecord& area,
                      FilesBbsLayout layout, const HtmlPageContext& c) {
  try {
    // Comes before the body is built, because the status of an entry decides between a link and
    // the missing text.
    CheckAreaEntries(list, area, layout);
    plat::AtomicFile out;
    out.Begin(fileName);
    std::string page;
    AppendHtmlPageHead(page, area, c.settings);
    HtmlPageCounts counts;
    // Fills counts, so it has to run before the foot prints them.
    page += HtmlListingBody(list, c, counts);
    AppendHtmlPageFoot(page, counts, c.settings);
    out.Write(page);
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

// The name gets at most 79 - 15 - 8 - 23 = 33 columns.
void ShowWriteError(const std::string& fileName) {
  // The name as typed: no colour codes are read from it.
  ShowErrorAndWait("@X0FC@X07an't write @X0B" + Uncoded(PathTail(fileName, kErrorNameRoom)) + "@X0F !",
                   BeepKind::Error, "   ");
}

}  // namespace

void CreateHtmlListing(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout,
                       const Settings& settings, std::string_view startDir) {
  std::optional<std::string> typedName = AskLine(
      "@X07HTML file @X0F: ", 13, ProposedHtmlFileName(area, startDir, settings.HTMLNaming), 67);
  if (!typedName) return;
  const std::string fileName = CutString(*typedName, kMaxHtmlFileName);
  // An empty name ends the command without a message, like a cancelled prompt.
  if (fileName.empty()) return;

  std::optional<std::string> typedUrl = AskLine("@X07Base URL @X0F: ", 12, "", 68);
  // An empty URL is accepted, unlike an empty file name: the links are then the bare names,
  // relative to the page.
  if (!typedUrl) return;
  // Kept in a local string because HtmlPageContext holds only a view of it.
  const std::string baseUrl = CutString(*typedUrl, kMaxHtmlBaseUrl);

  ShowBusyNotice(" Writing HTML...");
  if (!WriteHtmlListing(fileName, list, area, layout, {baseUrl, TodayFromClock(), settings}))
    ShowWriteError(fileName);
}
