// HTML page of a FILES.BBS: whatever the listing holds, the only markup in the
// page is the page's own (pre, a href, b, i), every "&" starts one of the
// three entities, and each link target holds no quote or blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/html_listing.h"
#include "duv/lists/lists.h"

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void Check(std::string_view page) {
  static constexpr std::string_view kTags[] = {"<pre>", "</pre>", "</a>", "<b>", "</b>", "<i>", "</i>"};
  static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;"};
  for (size_t i = 0; i < page.size(); ++i) {
    const std::string_view rest = page.substr(i);
    if (page[i] == '<') {
      size_t len = 0;
      for (std::string_view t : kTags)
        if (StartsWith(rest, t)) len = t.size();
      if (len == 0 && StartsWith(rest, "<a href=\"http://b/")) {
        const size_t end = rest.find("\">");
        if (end == std::string_view::npos) std::abort();
        for (char c : rest.substr(0, end).substr(9))
          if (c == '"' || c == ' ' || c == '<' || c == '>' || c == '&') std::abort();
        len = end + 2;
      }
      if (len == 0) std::abort();
      i += len - 1;
    } else if (page[i] == '>') {
      std::abort();
    } else if (page[i] == '&') {
      bool known = false;
      for (std::string_view e : kEntities) known = known || StartsWith(rest, e);
      if (!known) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the settings that shape the page.
  const uint8_t mode = data[0];
  g_settings = Settings{};
  g_settings.HTMLLowerCase = (mode & 1) != 0;
  g_settings.HTMLWriteDLCounters = (mode & 2) != 0;
  g_settings.HTMLNewDays = static_cast<int16_t>((mode & 4) ? 30000 : -1);
  g_settings.HTMLNewMarker = static_cast<char>(mode | 0x3C);  // "<" and its neighbours
  g_settings.AllFilesMissingString = "<&missing>";
  g_settings.AllFilesDateSeparator = static_cast<char>('&' + (mode >> 6));
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  EntryList list;
  ParseFilesBbs(list, bytes, 0, FilesBbsLayout::FSDE, FilesBbsRulesOf(g_settings), kMaxEntries);
  for (int i = 0; i < list.Count(); ++i)  // no disk: alternate present and missing
    if (!list[i].IsText()) list[i].flags |= (i % 2) ? kEntryMissing : kEntryPresent;
  HtmlPageCounts counts;
  Check(HtmlListingBody(list, {"http://b/", ListDay{2024, 6, 15}, g_settings}, counts));
  return 0;
}
