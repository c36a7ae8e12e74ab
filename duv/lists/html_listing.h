// The HTML page of one area (CTRL-H of the edit-area screen): the entries in
// memory as preformatted text with the columns of an AllFiles list, each
// present file a link under the sysop's base URL, framed by the HTMLHead and
// HTMLFoot include files.
//
// Everything taken from the area (file names, descriptions, text entries, the
// area name, the configured markers) is HTML-escaped after it was padded and
// wrapped, so no entity is ever split; the file part of a link is
// percent-encoded. The include files and the base URL are the sysop's own
// HTML and are written as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "duv/lists/lists.h"

struct EntryList;
struct FileCfgRecord;
struct FileEntry;
struct Settings;
enum class FilesBbsLayout : uint8_t;

inline constexpr size_t kMaxHtmlFileName = 70;
inline constexpr size_t kMaxHtmlBaseUrl = 70;

// "&", "<" and ">" as entities (text between tags).
std::string HtmlEscape(std::string_view text);
void AppendHtmlEscaped(std::string& out, std::string_view text);
// Every byte but letters, digits and "-._~" as %XX (a path part of a URL).
std::string PercentEncode(std::string_view text);
void AppendPercentEncoded(std::string& out, std::string_view text);

// The page name CTRL-H proposes by HTMLNaming (naming): 0 startDir\AREAnnnn.HTM,
// 1 startDir\AREAn.HTM, 2 the area's file path\FILES.HTM, else empty. The
// directory and the name are joined with the separator of the directory's
// own form ("/" for a host path, "\" for a DOS path); at most 70 characters.
std::string ProposedHtmlFileName(const FileCfgRecord& area, std::string_view startDir, int naming);

// What one page is written with: the base URL of the file links, the day
// that decides the new marker, and the settings the columns follow.
struct HtmlPageContext {
  std::string_view baseUrl;
  ListDay today;
  const Settings& settings;
};

struct HtmlPageCounts {
  int64_t files = 0, downloads = 0, bytes = 0;
};

// NAME.EXT as the page shows it and links it (HTMLLowerCase applied), at
// most 12 characters.
std::string HtmlPageFileName(const FileEntry& e, const Settings& s);
// The link target of a present file: the base URL and the name, percent-encoded.
std::string HtmlFileLink(const FileEntry& e, const HtmlPageContext& c);

// One entry as the page writes it, CR LF line ends: a text entry's lines, or
// a file's columns and its description. indent columns stand before the file
// line in out (the new-files list puts the area there): the description's
// further lines are indented by as many more. Adds a file to counts.
void AppendHtmlEntry(std::string& out, const FileEntry& e, const HtmlPageContext& c, HtmlPageCounts& counts,
                     size_t indent = 0);

// The HTMLHead include of an area's page (level, name, number) and the
// HTMLFoot include with the page's counts.
void AppendHtmlPageHead(std::string& out, const FileCfgRecord& area, const Settings& s);
void AppendHtmlPageFoot(std::string& out, const HtmlPageCounts& counts, const Settings& s);
// An include of the page writer with its values, the fields escaped.
void AppendHtmlInclude(std::string& out, const Settings& s, std::string_view includeName,
                       const IncludeValues& values);

// The part of the page between the include files: "<pre>", the entries as
// they are (no status check), "</pre>", CR LF line ends. Adds the files, their
// downloads and the bytes of the present ones to counts.
std::string HtmlListingBody(const EntryList& list, const HtmlPageContext& c, HtmlPageCounts& counts);

// Writes the page of the list (checking entries not checked yet) through a
// temporary file that replaces fileName only when it is complete. False when
// it cannot be created or written: then nothing of the new page is left.
bool WriteHtmlListing(std::string_view fileName, EntryList& list, const FileCfgRecord& area,
                      FilesBbsLayout layout, const HtmlPageContext& c);

// The command: asks for the file name (proposed in startDir by the settings'
// HTMLNaming) and the base URL on row 25, writes the page and shows "Can't
// write ..." when that fails. Nothing in the list changes but the checked
// status of its entries.
void CreateHtmlListing(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout,
                       const Settings& settings, std::string_view startDir);
