// The whole board as a static web site (duv --html-site DIR): index.html with
// the published areas, one page per area by the HTML page writer, new.html
// with the new files of all of them, files.json for other tools and
// search.html, the one page with a script, searching files.json.
//
// The site is built in DIR.new and swapped in whole (the previous one kept as
// DIR.old), so a web server never serves half a site and a failure leaves the
// old one as it was. An area whose inputs did not change since the last run
// (its FILECFG.PRO record, FILES.BBS, directory, DUV.CFG, the include files,
// the base URL, and no file's new marker due to go) keeps its page, taken from
// the site as published; the state file .duv-site in the site says what each
// page was built from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "duv/lists/lists.h"

struct Settings;

struct HtmlSiteOptions {
  std::string dir;      // a host path or a DOS path through the drive mapping
  std::string baseUrl;  // prefix of the file links ("http://bbs/files/")
  int maxLevel = 0;     // publish only areas whose level is at most this
};

// Writes the site; gives the list status (kListOk, or kListFailed after the
// "Error : ..." line, the published site untouched).
int WriteHtmlSite(const HtmlSiteOptions& options, const Settings& settings, const ListDay& today);

// The page of an area in the site: the name HTMLNaming 0 or 1 proposes
// (AREA0007.HTM, AREA7.HTM); naming 2 names every page FILES.HTM in its own
// directory, so the site takes the name of naming 0 for it, as for any other.
// An area number of five digits is never cut to four (AREA12345.HTM).
std::string SitePageName(const FileCfgRecord& area, int naming);

// CP437 text as a JSON string, quotes included: UTF-8, with the control
// characters shown as the PC showed them.
void AppendJsonString(std::string& out, std::string_view cp437);

// What the state file says of one area's page.
struct SiteAreaState {
  uint64_t key = 0;
  int32_t builtDay = 0;    // day number of the run that built it
  int32_t validUntil = 0;  // first day on which a new marker of it goes
  int64_t files = 0, downloads = 0, bytes = 0;
  int32_t newestDay = -1;  // day number of the newest present file, -1 none
  uint8_t newestD = 0, newestM = 0, newestY = 0;
  int64_t jsonOffset = 0, jsonLength = 0;  // its objects in files.json
  int64_t newRows = 0;                     // its files in new.html
};
// The state file: which files.json the offsets are of, and the areas by
// record number.
struct SiteState {
  uint64_t jsonInode = 0;
  int64_t jsonSize = -1, jsonMtimeNs = 0;
  std::map<int, SiteAreaState> areas;
};
// The state file's text. Lines it does not understand are left out (their
// pages are built again); without its first two lines nothing is kept.
SiteState ParseSiteState(std::string_view text);
std::string FormatSiteState(const SiteState& state);
