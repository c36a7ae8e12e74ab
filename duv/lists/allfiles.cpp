// AllFiles lists (with their overview) and NewFiles lists.
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "platform/dosfs.h"

namespace {

// Compiles two text lists from the file areas: one of everything in the selected areas, with an
// optional overview of one block per area, and one of recent files only. Both pass a callback to
// ForEachAreaRead, which runs it on the calling thread one area at a time, so the shared totals
// need no lock. Each entry becomes a line of fixed columns followed by its wrapped description.
// Counts gather per area, fill the area's footer and are then added to the list's total.
constexpr size_t kDescWidth = 45;

// Files, downloads and bytes of an area or a whole list.
struct Counts {
  int64_t files = 0;
  int64_t downloads = 0;
  int64_t bytes = 0;

  void Add(const Counts& o) {
    files += o.files;
    downloads += o.downloads;
    bytes += o.bytes;
  }
  IncludeValues Values(std::string name = "", int16_t number = 0) const {
    IncludeValues v;
    v.a = files;
    v.b = downloads;
    v.c = bytes;
    v.d = std::move(name);
    v.e = number;
    // The average is worked out here from the sums, so a list's footer weighs areas by their
    // files: 30 downloads over 4 files give 7.5. An empty area gives 0 instead of dividing by
    // zero.
    v.f = files == 0 ? 0.0 : static_cast<double>(downloads) / static_cast<double>(files);
    return v;
  }
};

IncludeValues DateValues(const std::string& listDate) {
  IncludeValues v;
  v.d = listDate;
  return v;
}

IncludeValues AreaHeadValues(const FileCfgRecord& area, const Settings& s) {
  IncludeValues v;
  // Through uint16_t a negative level comes out as its unsigned value: -1 is shown as 65535.
  v.a = static_cast<uint16_t>(area.level);
  v.d = ListAreaName(area, s);
  v.e = area.recordNumber;
  return v;
}

// Writes the entry's description after the columns already in `line`, one
// output line per piece of at most 45 characters.
void WriteDescription(plat::AtomicFile& out, const std::string& line, const FileEntry& e, const Settings& s) {
  if (e.lines.empty()) {
    out.WriteLine(line);
    return;
  }
  // Continuation lines start under the description: 13 for the name and 15 for date and size make
  // 28, and the counter column "[07] " adds 5. Changing a column's width means changing these
  // numbers too.
  const std::string indent(s.AllFilesWriteDLCounters ? 33 : 28, ' ');
  // Kept across all description lines, so the columns are printed once and not again for the
  // entry's second line.
  bool first = true;
  for (const std::string& desc : e.lines) {
    for (std::string_view piece : WrapListDescription(desc)) {
      out.Write(first ? line : indent);
      out.WriteLine(piece);
      first = false;
    }
  }
}

}  // namespace

// The break falls after the last space within the first 45 characters, and that space stays with
// the piece: a space at index 40 gives 41. Without one the word is cut at 45. Text that is not
// empty gives at least 1, so a caller stepping by the result moves on.
size_t ListDescriptionPieceLength(std::string_view desc) {
  if (desc.size() <= kDescWidth) return desc.size();
  const size_t space = desc.substr(0, kDescWidth).rfind(' ');
  return space == std::string_view::npos ? kDescWidth : space + 1;
}

// The pieces are views, so the text behind desc must outlive the vector.
std::vector<std::string_view> WrapListDescription(std::string_view desc) {
  std::vector<std::string_view> pieces;
  ForEachListDescriptionPiece(desc, [&](std::string_view piece) { pieces.push_back(piece); });
  return pieces;
}

namespace {

std::string NameColumn(const FileEntry& e) { return PadRight(e.name + "." + e.extension, ' ', 13); }

std::string CounterColumn(const FileEntry& e, const Settings& s) {
  if (!s.AllFilesWriteDLCounters) return "";
  // Two digits only: 107 downloads show as [07], while the footers add the full count.
  return Concat({"[", PadLeft(std::to_string(e.downloadCounter % 100), '0', 2), "] "});
}

std::string EntryDate(const FileEntry& e, const Settings& s) {
  return ListDateParts(e.day, e.month, e.year, s);
}

}  // namespace

int CompileAllFiles(const AllFilesDef& def, const Settings& s, const ListDay& today) {
  const std::string listDate = ListDate(today, s);
  return RunCompile(ListLabel(ListKind::AllFiles, def.Tag), [&](CompileOutputs& outputs) {
    plat::AtomicFile& list = outputs.Begin(def.fn);
    WriteIncludeFile(list, s, def.LHead, DateValues(listDate));
    // Null means no overview is wanted, so later uses test it first. The reference to the list
    // stays in use after this second Begin.
    plat::AtomicFile* over = def.Overview.empty() ? nullptr : &outputs.Begin(def.Overview);
    if (over) WriteIncludeFile(*over, s, def.OHead, DateValues(listDate));
    Counts total;
    const auto selected = [&](const FileCfgRecord& area) { return SelectedByDefinition(area, def); };
    ForEachAreaRead(selected, AreaReading::CheckedEntries, s, [&](const FileCfgRecord& area, AreaRead& read) {
      WriteIncludeFile(list, s, def.AHead, AreaHeadValues(area, s));
      Counts counts;
      read.entries.ForEach([&](const FileEntry& e) {
        if (e.IsText()) {
          for (const std::string& text : e.lines) list.WriteLine(text);
          return;
        }
        // Missing files count here and in the downloads, but add no bytes.
        ++counts.files;
        std::string line = NameColumn(e);
        if (e.IsMissing()) {
          line += PadRight(s.AllFilesMissingString, ' ', 15);
        } else {
          const bool isNew = IsNewFile(e.day, e.month, e.year, today, def.NewDays);
          line += EntryDate(e, s) + (isNew ? s.AllFilesNewMarker : ' ') + ' ' + FormatSize(e.size) + ' ';
          counts.bytes += e.size;
        }
        line += CounterColumn(e, s);
        counts.downloads += e.downloadCounter;
        WriteDescription(list, line, e, s);
      });
      WriteIncludeFile(list, s, def.AFoot, counts.Values());
      if (over)
        WriteIncludeFile(*over, s, def.OLine, counts.Values(ListAreaName(area, s), area.recordNumber));
      total.Add(counts);
    });
    WriteIncludeFile(list, s, def.LFoot, total.Values());
    if (over) WriteIncludeFile(*over, s, def.OFoot, total.Values());
  });
}

int CompileNewFiles(const NewFilesDef& def, const Settings& s, const ListDay& today) {
  const std::string listDate = ListDate(today, s);
  return RunCompile(ListLabel(ListKind::NewFiles, def.Tag), [&](CompileOutputs& outputs) {
    plat::AtomicFile& list = outputs.Begin(def.fn);
    WriteIncludeFile(list, s, def.LHead, DateValues(listDate));
    Counts total;
    const auto selected = [&](const FileCfgRecord& area) { return SelectedByDefinition(area, def); };
    ForEachAreaRead(selected, AreaReading::CheckedEntries, s, [&](const FileCfgRecord& area, AreaRead& read) {
      Counts counts;
      read.entries.ForEach([&](const FileEntry& e) {
        if (e.IsText() || e.IsMissing() || (e.flags & kEntryPresent) == 0) return;
        if (!IsNewFile(e.day, e.month, e.year, today, def.NewDays)) return;
        // The header waits for the area's first new file, so this test must come before the count
        // goes up. Areas with nothing new get neither header nor footer.
        if (counts.files == 0) WriteIncludeFile(list, s, def.AHead, AreaHeadValues(area, s));
        ++counts.files;
        counts.bytes += e.size;
        counts.downloads += e.downloadCounter;
        WriteDescription(
            list, NameColumn(e) + EntryDate(e, s) + "  " + FormatSize(e.size) + ' ' + CounterColumn(e, s), e,
            s);
      });
      if (counts.files > 0) WriteIncludeFile(list, s, def.AFoot, counts.Values());
      total.Add(counts);
    });
    WriteIncludeFile(list, s, def.LFoot, total.Values());
  });
}
