// The static web site of the board.
#include "duv/lists/html_site.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <deque>
#include <future>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "common/version.h"
#include "duv/areas/area_table.h"
#include "duv/config/config.h"
#include "duv/filesbbs/entries.h"
#include "duv/lists/html_listing.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "duv/ui/output.h"
#include "platform/dosfs.h"
#include "platform/staged_dir.h"
#include "platform/charset.h"

namespace {

constexpr std::string_view kStateName = ".duv-site";
constexpr std::string_view kStateMagic = "duv-site 2";
constexpr std::string_view kEol = "\r\n";
// Columns of the area number before a file line of the new-files list.
constexpr size_t kAreaColumn = 6;
constexpr size_t kIndexNameWidth = 40;
// Areas whose pages are built at the same time.
constexpr size_t kAreasBuilding = 4;

constexpr std::string_view kNavigation =
    "<p><a href=\"index.html\">All areas</a> | <a href=\"new.html\">New files</a> | "
    "<a href=\"search.html\">Search</a></p>\r\n";

// The search over files.json: every word typed must occur in the file's name,
// its description or its area's name. What it shows is set as text, never as
// markup, so a description cannot become part of the page.
constexpr std::string_view kSearchBody = R"(<form action="search.html">
<input type="search" name="q" id="q"> <input type="submit" value="Search">
</form>
<pre id="hits"></pre>
<script>
(function () {
  var q = new URLSearchParams(location.search).get('q') || '';
  document.getElementById('q').value = q;
  var words = q.toLowerCase().split(/\s+/).filter(function (w) { return w; });
  var hits = document.getElementById('hits');
  if (!words.length) return;
  var r = new XMLHttpRequest();
  r.onload = function () {
    var n = 0;
    JSON.parse(r.responseText).forEach(function (f) {
      var text = (f.file + ' ' + f.areaName + ' ' + f.description.join(' ')).toLowerCase();
      if (!words.every(function (w) { return text.indexOf(w) >= 0; })) return;
      var name = document.createElement(f.link ? 'a' : 'span');
      if (f.link) name.href = f.link;
      name.textContent = f.file;
      hits.appendChild(name);
      hits.appendChild(document.createTextNode(' ' + f.areaName + ': ' + f.description.join(' ') + '\n'));
      ++n;
    });
    hits.setAttribute('data-hits', String(n));
    if (!n) hits.textContent = 'Nothing found.';
  };
  r.open('GET', 'files.json');
  r.send();
})();
</script>
)";

// FNV-1a, 64 bits: the inputs of a page in one number.
struct KeyHash {
  uint64_t h = 14695981039346656037ull;
  KeyHash& Add(std::string_view bytes) {
    for (const char c : bytes) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    h ^= 0xFF;  // a field's end: "ab"+"c" is not "a"+"bc"
    h *= 1099511628211ull;
    return *this;
  }
  KeyHash& Add(int64_t n) { return Add(std::to_string(n)); }
  KeyHash& Add(const std::optional<plat::PathStamp>& s) {
    if (!s) return Add("none");
    return Add(static_cast<int64_t>(s->device))
        .Add(static_cast<int64_t>(s->inode))
        .Add(s->size)
        .Add(s->mtimeNs)
        .Add(s->ctimeNs);
  }
};

// What every page depends on: the program, DUV.CFG (its compiled image),
// the include files and the base URL.
uint64_t CommonKey(const HtmlSiteOptions& o, const Settings& s) {
  KeyHash k;
  k.Add(kStateMagic).Add(kDuvVersion).Add(WriteBcf(s)).Add(o.baseUrl).Add(kNavigation);
  for (const std::string& inc : {s.HTMLHead, s.HTMLFoot}) {
    const auto text = inc.empty() ? std::nullopt : plat::ReadWholeFile(s.DUVPath + inc);
    k.Add(text ? *text : std::string("-"));
  }
  return k.h;
}

uint64_t AreaKey(uint64_t common, const FileCfgRecord& a) {
  KeyHash k;
  k.h = common;
  k.Add(a.recordNumber)
      .Add(a.name)
      .Add(a.listPath)
      .Add(a.filePath)
      .Add(a.level)
      .Add(a.dateFormat)
      .Add(a.copyLocal);
  k.Add(plat::StampOf(a.listPath)).Add(plat::StampOf(a.filePath));
  return k.h;
}

int32_t EntryDay(const FileEntry& e) { return DayNumber(ListDay{FullYear(e.year), e.month, e.day}); }

std::string NewFragmentName(int number) { return ".area" + std::to_string(number) + ".new"; }

// One file of the new-files list: its day (newest first) and its lines.
struct NewRow {
  int32_t day;
  std::string html;
};

// The new rows of an area as its fragment holds them: "<day> <length>\n" and
// the row's bytes, one after the other.
std::string FormatNewRows(const std::vector<NewRow>& rows) {
  std::string out;
  for (const NewRow& r : rows) {
    out += std::to_string(r.day) + ' ' + std::to_string(r.html.size()) + '\n';
    out += r.html;
  }
  return out;
}

bool ParseNewRows(std::string_view text, std::vector<NewRow>& rows) {
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;
    const std::string_view head = text.substr(0, nl);
    const size_t sp = head.find(' ');
    if (sp == std::string_view::npos) return false;
    int32_t day = 0;
    size_t size = 0;
    if (std::from_chars(head.data(), head.data() + sp, day).ec != std::errc{} ||
        std::from_chars(head.data() + sp + 1, head.data() + head.size(), size).ec != std::errc{})
      return false;
    text.remove_prefix(nl + 1);
    if (size > text.size()) return false;
    rows.push_back({day, std::string(text.substr(0, size))});
    text.remove_prefix(size);
  }
  return true;
}

// One published area on its way through the run.
struct SiteArea {
  FileCfgRecord area;
  std::string page;
  SiteAreaState state;
  std::vector<NewRow> newRows;
  bool kept = false;  // its page taken from the published site
};

// Builds the page, the JSON objects and the new rows of one area.
class AreaBuilder {
 public:
  AreaBuilder(SiteArea& out, const HtmlPageContext& c) : out_(out), c_(c) {
    AppendHtmlPageHead(page_, out.area, c.settings);
    page_ += kNavigation;
    page_ += "<pre>\r\n";
    areaName_ = ListAreaName(out.area, c.settings);
  }

  void Add(const FileEntry& e) {
    ++entries_;
    AppendHtmlEntry(page_, e, c_, counts_);
    if (e.IsText()) return;
    AddJson(e);
    if (e.IsMissing() || e.day == 0) return;
    const int32_t day = EntryDay(e);
    SiteAreaState& st = out_.state;
    if (day > st.newestDay) {
      st.newestDay = day;
      st.newestD = e.day;
      st.newestM = e.month;
      st.newestY = e.year;
    }
    if (!IsNewFile(e.day, e.month, e.year, c_.today, c_.settings.HTMLNewDays)) return;
    // New today, no longer new once it is older than HTMLNewDays.
    st.validUntil = std::min<int64_t>(st.validUntil, int64_t{day} + c_.settings.HTMLNewDays + 1);
    std::string row = "<a href=\"" + out_.page + "\">" +
                      PadLeft(std::to_string(out_.area.recordNumber), ' ', kAreaColumn - 1) + "</a> ";
    HtmlPageCounts ignored;
    AppendHtmlEntry(row, e, c_, ignored, kAreaColumn);
    out_.newRows.push_back({day, std::move(row)});
  }

  // The finished page; the counts into the state.
  std::string Page() {
    if (entries_ == 0) page_ += "Empty area.\r\n";
    page_ += "</pre>\r\n";
    AppendHtmlPageFoot(page_, counts_, c_.settings);
    out_.state.files = counts_.files;
    out_.state.downloads = counts_.downloads;
    out_.state.bytes = counts_.bytes;
    return std::move(page_);
  }
  std::string TakeJson() { return std::move(json_); }

 private:
  void AddJson(const FileEntry& e) {
    if (!json_.empty()) json_ += ",\n";
    if (jsonHead_.empty()) {  // the same for every file of the area
      jsonHead_ = "{\"area\":" + std::to_string(out_.area.recordNumber) + ",\"areaName\":";
      AppendJsonString(jsonHead_, areaName_);
      jsonHead_ += ",\"file\":";
    }
    json_ += jsonHead_;
    AppendJsonString(json_, HtmlPageFileName(e, c_.settings));
    const bool present = !e.IsMissing();
    json_ += ",\"missing\":";
    json_ += present ? "false" : "true";
    json_ += ",\"size\":";
    json_ += present ? std::to_string(e.size) : "null";
    json_ += ",\"date\":";
    if (present && e.day != 0) {
      char date[16];
      std::snprintf(date, sizeof date, "\"%04d-%02d-%02d\"", FullYear(e.year), e.month, e.day);
      json_ += date;
    } else {
      json_ += "null";
    }
    json_ += ",\"description\":[";
    for (size_t i = 0; i < e.lines.size(); ++i) {
      if (i) json_ += ',';
      AppendJsonString(json_, e.lines[i]);
    }
    json_ += "],\"link\":";
    if (present) AppendJsonString(json_, HtmlFileLink(e, c_));
    else json_ += "null";
    json_ += '}';
  }

  SiteArea& out_;
  const HtmlPageContext& c_;
  std::string page_, json_, areaName_, jsonHead_;
  HtmlPageCounts counts_;
  int entries_ = 0;
};

// A page of the site that is not an area's: the include files framing a
// title, the navigation and body.
std::string FramedPage(std::string_view title, const std::string& body, const HtmlPageCounts& counts,
                       const Settings& s) {
  std::string page;
  IncludeValues head;
  head.d = std::string(title);
  AppendHtmlInclude(page, s, s.HTMLHead, head);
  page += kNavigation;
  page += body;
  AppendHtmlPageFoot(page, counts, s);
  return page;
}

std::string IndexPage(const std::vector<SiteArea>& areas, const Settings& s) {
  std::string body = "<pre>\r\n";
  if (areas.empty()) body += "No area is published.\r\n";
  HtmlPageCounts total;
  for (const SiteArea& a : areas) {
    const SiteAreaState& st = a.state;
    const std::string name = CutString(ListAreaName(a.area, s), kIndexNameWidth);
    body += PadLeft(std::to_string(a.area.recordNumber), ' ', 5) + "  <a href=\"" + a.page + "\">";
    AppendHtmlEscaped(body, name);
    body += "</a>" + std::string(kIndexNameWidth - name.size(), ' ');
    body += PadLeft(FormatThousands(st.files, s.CommaChar), ' ', 8) + " files " +
            PadLeft(FormatThousands(st.bytes, s.CommaChar), ' ', 15) + " bytes  ";
    if (st.newestDay >= 0)
      body += "<i>" + HtmlEscape(ListDateParts(st.newestD, st.newestM, st.newestY, s)) + "</i>";
    body += kEol;
    total.files += st.files;
    total.downloads += st.downloads;
    total.bytes += st.bytes;
  }
  body += "</pre>\r\n";
  return FramedPage("File areas", body, total, s);
}

std::string NewPage(std::vector<NewRow>& rows, const Settings& s) {
  std::stable_sort(rows.begin(), rows.end(), [](const NewRow& x, const NewRow& y) { return x.day > y.day; });
  std::string body = "<pre>\r\n";
  if (rows.empty()) body += "No new files.\r\n";
  for (const NewRow& r : rows) body += r.html;
  body += "</pre>\r\n";
  HtmlPageCounts counts;
  counts.files = static_cast<int64_t>(rows.size());
  return FramedPage("New files", body, counts, s);
}

}  // namespace

std::string SitePageName(const FileCfgRecord& area, int naming) {
  // Naming 0 keeps four digits: area 12345 would take the page of area 1234.
  const bool unpadded = naming == 1 || area.recordNumber > 9999;
  const std::string path = ProposedHtmlFileName(area, "/", unpadded ? 1 : 0);
  return path.substr(path.rfind('/') + 1);
}

void AppendJsonString(std::string& out, std::string_view cp437) {
  out += '"';
  const auto plain = [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; };
  for (size_t i = 0; i < cp437.size();) {
    const size_t run = i;
    while (i < cp437.size() && plain(cp437[i])) ++i;
    out.append(cp437.substr(run, i - run));  // ASCII as it is, in one piece
    if (i == cp437.size()) break;
    const char c = cp437[i++];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      default: plat::AppendCp437Glyph(out, static_cast<uint8_t>(c), plat::Charset::Utf8); break;
    }
  }
  out += '"';
}

namespace {

// The numbers of one line: words parsed as decimal (the one at hexAt as
// hexadecimal); false unless the line is exactly count of them.
bool ParseNumbers(std::string_view line, size_t count, size_t hexAt, int64_t* out, uint64_t& hex) {
  for (size_t n = 0; n < count; ++n) {
    const size_t sp = std::min(line.find(' '), line.size());
    const char* b = line.data();
    const char* e = b + sp;
    out[n] = 0;
    const auto r = n == hexAt ? std::from_chars(b, e, hex, 16) : std::from_chars(b, e, out[n]);
    if (sp == 0 || r.ec != std::errc{} || r.ptr != e) return false;
    line.remove_prefix(std::min(sp + 1, line.size()));
  }
  return line.empty();
}

int32_t Day32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

SiteState ParseSiteState(std::string_view text) {
  SiteState state;
  const std::vector<std::string> lines = plat::SplitDosText(text, 1024);
  if (lines.size() < 2 || lines[0] != kStateMagic) return state;
  int64_t j[4];
  uint64_t unused = 0;
  if (lines[1].rfind("json ", 0) != 0 ||
      !ParseNumbers(std::string_view(lines[1]).substr(5), 3, 99, j, unused) || j[0] < 0)
    return state;
  state.jsonInode = static_cast<uint64_t>(j[0]);
  state.jsonSize = j[1];
  state.jsonMtimeNs = j[2];
  for (size_t i = 2; i < lines.size(); ++i) {
    int64_t f[14];
    uint64_t key = 0;
    if (!ParseNumbers(lines[i], 14, 1, f, key) || f[0] < 1 || f[0] > INT16_MAX) continue;
    SiteAreaState s;
    s.key = key;
    s.builtDay = Day32(f[2]);
    s.validUntil = Day32(f[3]);
    s.files = f[4];
    s.downloads = f[5];
    s.bytes = f[6];
    s.newestDay = static_cast<int32_t>(std::clamp<int64_t>(f[7], -1, INT32_MAX));
    s.newestD = static_cast<uint8_t>(std::clamp<int64_t>(f[8], 0, 31));
    s.newestM = static_cast<uint8_t>(std::clamp<int64_t>(f[9], 0, 12));
    s.newestY = static_cast<uint8_t>(std::clamp<int64_t>(f[10], 0, 99));
    if (f[11] < 0 || f[12] < 0 || f[13] < 0) continue;
    s.jsonOffset = f[11];
    s.jsonLength = f[12];
    s.newRows = f[13];
    state.areas[static_cast<int>(f[0])] = s;
  }
  return state;
}

std::string FormatSiteState(const SiteState& state) {
  std::string out(kStateMagic);
  out += "\njson " + std::to_string(state.jsonInode) + ' ' + std::to_string(state.jsonSize) + ' ' +
         std::to_string(state.jsonMtimeNs) + '\n';
  char key[24];
  for (const auto& [number, s] : state.areas) {
    std::snprintf(key, sizeof key, "%llx", static_cast<unsigned long long>(s.key));
    out += std::to_string(number) + ' ' + key;
    for (const int64_t v :
         {int64_t{s.builtDay}, int64_t{s.validUntil}, s.files, s.downloads, s.bytes, int64_t{s.newestDay},
          int64_t{s.newestD}, int64_t{s.newestM}, int64_t{s.newestY}, s.jsonOffset, s.jsonLength, s.newRows})
      out += ' ' + std::to_string(v);
    out += '\n';
  }
  return out;
}

namespace {

// files.json: "[", the objects of every area in order, "]". Each area's part
// is where the state says it is, so a kept area's part is copied from the
// published file instead of being built again.
class JsonWriter {
 public:
  JsonWriter(plat::StagedDirectory& site, const std::string& publishedPath)
      : out_(site.Create("files.json")) {
    published_.Open(publishedPath, plat::File::Mode::Read);
    Put("[\n");
  }
  // Appends one area's objects; sets its place in the state.
  void Add(std::string_view objects, SiteAreaState& state) {
    state.jsonOffset = state.jsonLength = 0;
    if (objects.empty()) return;
    if (any_) Put(",\n");
    any_ = true;
    state.jsonOffset = written_;
    state.jsonLength = static_cast<int64_t>(objects.size());
    Put(objects);
  }
  // Appends a kept area's objects from the published files.json.
  void Copy(SiteAreaState& state) {
    std::string part(static_cast<size_t>(state.jsonLength), '\0');
    if (state.jsonLength > 0) {
      published_.Seek(state.jsonOffset);
      if (published_.Read(part.data(), part.size()) != part.size())
        throw plat::IoError("Read", published_.Path(), "shorter than the state file says");
    }
    Add(part, state);
  }
  void Close() {
    Put("\n]\n");
    out_.Close();
  }

 private:
  void Put(std::string_view bytes) {
    out_.Write(bytes);
    written_ += static_cast<int64_t>(bytes.size());
  }
  plat::StagedDirectory::Output out_;
  plat::File published_;
  int64_t written_ = 0;
  bool any_ = false;
};

}  // namespace

int WriteHtmlSite(const HtmlSiteOptions& o, const Settings& s, const ListDay& today) {
  // On the compile screen the label ends at column 80: the directory's end
  // names it best.
  const std::string shown = PlainConsole() ? o.dir : PathTail(o.dir, 80 - 30 + 1 - 10);
  return RunCompile("@X71HTML site @X79" + shown, [&](CompileOutputs&) {
    plat::StagedDirectory site;
    site.Begin(o.dir);
    const HtmlPageContext context{o.baseUrl, today, s};
    const int32_t todayNumber = DayNumber(today);
    const auto publishedState = site.ReadPublished(kStateName);
    const SiteState before = publishedState ? ParseSiteState(*publishedState) : SiteState{};
    const std::string publishedJson = site.Target() + "/files.json";
    const auto jsonStamp = plat::StampOf(publishedJson);
    // The parts of files.json are where the state says only in the file it
    // was written with.
    const bool jsonKnown = jsonStamp && jsonStamp->inode == before.jsonInode &&
                           jsonStamp->size == before.jsonSize && jsonStamp->mtimeNs == before.jsonMtimeNs;
    const uint64_t common = CommonKey(o, s);

    // Which areas are published, and which of their pages stay as they are.
    std::vector<SiteArea> areas;
    std::set<int> rebuild;
    ForEachBoardArea([&](const FileCfgRecord& area) {
      if (area.IsEmpty() || area.level > o.maxLevel) return;
      SiteArea a;
      a.area = area;
      a.page = SitePageName(area, s.HTMLNaming);
      const uint64_t key = AreaKey(common, area);
      const auto old = before.areas.find(area.recordNumber);
      bool keep = jsonKnown && old != before.areas.end() && old->second.key == key &&
                  old->second.builtDay <= todayNumber && todayNumber < old->second.validUntil;
      if (keep && old->second.newRows > 0) {
        const auto rows = site.ReadPublished(NewFragmentName(area.recordNumber));
        keep = rows && ParseNewRows(*rows, a.newRows) &&
               static_cast<int64_t>(a.newRows.size()) == old->second.newRows;
      }
      if (keep && site.KeepPublished(a.page)) {
        a.state = old->second;
        a.kept = true;
        ShowCompileProgress(area.recordNumber, ListAreaName(area, s));
      } else {
        a.newRows.clear();
        a.state = SiteAreaState{};
        a.state.key = key;
        a.state.builtDay = todayNumber;
        a.state.validUntil = INT32_MAX;
        rebuild.insert(area.recordNumber);
      }
      areas.push_back(std::move(a));
    });

    // Nothing to build and the same areas as before: files.json stays too.
    const bool sameAreas = rebuild.empty() && areas.size() == before.areas.size();
    std::optional<JsonWriter> json;
    if (!sameAreas || !site.KeepPublished("files.json")) json.emplace(site, publishedJson);
    size_t next = 0;
    const auto copyKeptUpTo = [&](size_t end) {
      for (; next < end; ++next)
        if (areas[next].kept && json) json->Copy(areas[next].state);
    };
    // Each area's page and objects are built on a thread of their own (the
    // HTML and JSON of a large board take longer than reading it), a few
    // areas at a time, and written here in FILECFG.PRO order.
    struct Built {
      size_t at;
      std::string objects;
    };
    std::deque<std::future<Built>> building;
    const auto writeOldest = [&] {
      Built b = building.front().get();
      building.pop_front();
      copyKeptUpTo(b.at);
      json->Add(b.objects, areas[b.at].state);
      next = b.at + 1;
    };
    size_t found = 0;
    ForEachAreaRead(
        [&](const FileCfgRecord& area) { return rebuild.count(area.recordNumber) != 0; },
        AreaReading::CheckedEntries, s,
        [&](const FileCfgRecord& area, AreaRead& read) {
          while (areas[found].area.recordNumber != area.recordNumber) ++found;
          std::vector<FileEntry> entries;
          read.entries.ForEach([&](FileEntry& e) { entries.push_back(std::move(e)); });
          building.push_back(std::async(std::launch::async, [&, at = found, entries = std::move(entries)] {
            AreaBuilder builder(areas[at], context);
            for (const FileEntry& e : entries) builder.Add(e);
            site.WriteFile(areas[at].page, builder.Page());  // a file of its own
            return Built{at, builder.TakeJson()};
          }));
          if (building.size() >= kAreasBuilding) writeOldest();
        });
    while (!building.empty()) writeOldest();
    copyKeptUpTo(areas.size());

    std::vector<NewRow> newRows;
    SiteState state;
    for (SiteArea& a : areas) {
      a.state.newRows = static_cast<int64_t>(a.newRows.size());
      const std::string rowsName = NewFragmentName(a.area.recordNumber);
      if (a.kept ? a.state.newRows > 0 && !site.KeepPublished(rowsName) : a.state.newRows > 0)
        site.WriteFile(rowsName, FormatNewRows(a.newRows));
      for (NewRow& r : a.newRows) newRows.push_back(std::move(r));
      a.newRows.clear();
      state.areas[a.area.recordNumber] = a.state;
    }
    if (json) json->Close();
    if (const auto stamp = plat::StampOf(site.StagedPath("files.json"))) {
      state.jsonInode = stamp->inode;
      state.jsonSize = stamp->size;
      state.jsonMtimeNs = stamp->mtimeNs;
    }

    site.WriteFile("index.html", IndexPage(areas, s));
    site.WriteFile("new.html", NewPage(newRows, s));
    HtmlPageCounts none;
    site.WriteFile("search.html", FramedPage("Search", std::string(kSearchBody), none, s));
    site.WriteFile(kStateName, FormatSiteState(state));
    site.Commit();
  });
}
