// Descriptions taken from a file or given to it: CTRL-G gets the FILE_ID.DIZ
// (else DESC.SDI) out of an archive with the archiver DUV.CFG names for the
// extension, or a picture's size and colours; CTRL-P puts the description
// into the archive as FILE_ID.DIZ; CTRL-F breaks lines to the 45 columns of
// a FILE_ID.DIZ. All three are bulk operations (commands.h).
//
// Archive members are outside input: the description files are removed from
// TempPath before every extraction and put, only a regular file (no link,
// FIFO or device) is read after one, at most kMaxDizBytes of it, and the file
// of a put is created new, never through a link. A failure (TempPath that
// cannot be entered, a file that cannot be written, a put whose archiver
// fails) shows on row 25 after the redraw; the area and its edits stay.
#include <cstddef>
#include <optional>
#include <string>

#include "common/desc_text.h"
#include "common/image_info.h"
#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/external_commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/untrusted_file.h"

namespace {

constexpr size_t kMaxDizBytes = 64 * 1024;
constexpr char kDizName[] = "FILE_ID.DIZ";
constexpr char kSdiName[] = "DESC.SDI";

// TempPath without its closing backslash.
std::string TempDir() {
  const std::string& t = g_settings.TempPath;
  return t.empty() ? t : t.substr(0, t.size() - 1);
}

std::string TempPathError() {
  return "@X0FC@X07annot use TempPath @X0B" + CutString(g_settings.TempPath, 40) + "@X0F!";
}

void ClearForChild() {
  SetTextAttr(0x07);
  plat::Con().screen.ClearScreen();
}

// Runs the expanded archiver line with the member name in TempPath and comes
// back to the start directory. The archiver's exit code; nullopt (error
// pending) when TempPath cannot be entered.
std::optional<int> RunArchiver(EditAreaState& s, const ExpandedCommand& cmd, const char* member) {
  ClearForChild();
  if (!plat::ChangeDir(TempDir())) {
    s.pendingError = TempPathError();
    return std::nullopt;
  }
  const int rc = RunCommand(g_state.comspec, cmd.line + " " + member, cmd.env);
  if (!plat::ChangeDir(g_state.startDir))
    s.pendingError = "@X0FC@X07annot return to @X0B" + CutString(g_state.startDir, 40) + "@X0F!";
  return rc;
}

// The member extracted into TempPath and read from there; nullopt when the
// archive did not give it. failed: the extraction could not run (error pending).
std::optional<std::string> ExtractMember(EditAreaState& s, const ArchiverDef& arc, const FileEntry& e,
                                         const char* member, bool& failed) {
  failed = true;
  const ExpandedCommand cmd = ExpandCommandMacros(arc.Extract, s, e);
  if (cmd.refusal != MacroRefusal::None) {
    s.pendingError = RefusalMessage(cmd);
    return std::nullopt;
  }
  if (!RunArchiver(s, cmd, member)) return std::nullopt;
  failed = false;
  return plat::TakeRegularFileNoFollow(TempDir(), member, kMaxDizBytes);
}

std::vector<std::string> BadLines() {
  std::optional<std::string> bytes = plat::ReadWholeFile(g_settings.DUVPath + "BADLINES.DUV");
  return bytes ? ParseBadLines(*bytes) : std::vector<std::string>{};
}

// The first Archiver whose Type is the extension (upper case); nullptr when none.
const ArchiverDef* ArchiverFor(std::string_view extension) {
  const std::string ext = UpperCase(extension);
  for (size_t i = 0; i < g_settings.ArchiverCount && i < kMaxArchivers; ++i)
    if (UpperCase(g_settings.archivers[i].Type) == ext) return &g_settings.archivers[i];
  return nullptr;
}

}  // namespace

void GetDescription(EditAreaState& s, FileEntry& e, int) {
  ImageKind kind;
  if (ImageKindOf(e.extension, kind)) {
    if (std::optional<std::string> path = plat::JoinEntryPath(s.areaPath, e.name, e.extension))
      e.lines = {CutString(ImageInfoText(*path, kind), kMaxDizLineLength)};
    return;
  }
  const ArchiverDef* arc = ArchiverFor(e.extension);
  if (!arc || arc->Extract.empty()) return;
  // Both description files of an earlier run go first, in one look at TempPath.
  if (!plat::RemoveNamesAnyCase(TempDir(), {kDizName, kSdiName})) {
    // TempPath is there but something of that name will not go: say which.
    s.pendingError = plat::IsDirectory(TempDir())
                         ? "@X0FC@X07annot empty TempPath of @X0B" + std::string(kDizName) + "@X07, @X0B" +
                               kSdiName + "@X0F!"
                         : TempPathError();
    return;
  }
  bool failed = false;
  std::optional<std::string> bytes = ExtractMember(s, *arc, e, kDizName, failed);
  if (!bytes && !failed) bytes = ExtractMember(s, *arc, e, kSdiName, failed);
  if (!bytes) return;
  e.lines = DescriptionFromDiz(*bytes, BadLines(), g_settings.FilterHighASCII, g_settings);
}

void PutDescription(EditAreaState& s, FileEntry& e, int) {
  const ArchiverDef* arc = ArchiverFor(e.extension);
  if (!arc) return;
  if (arc->Update.empty()) {
    s.pendingError = "@X0FN@X07o Update command for @X0B" + arc->Type + "@X07 archives@X0F!";
    return;
  }
  const ExpandedCommand cmd = ExpandCommandMacros(arc->Update, s, e);
  if (cmd.refusal != MacroRefusal::None) {
    s.pendingError = RefusalMessage(cmd);
    return;
  }
  std::string text;
  for (const std::string& l : e.lines) text += l + "\r\n";
  if (!plat::RemoveNameAnyCase(TempDir(), kDizName) || !plat::CreateNewFile(TempDir(), kDizName, text)) {
    s.pendingError = "@X0FC@X07annot write @X0B" + CutString(g_settings.TempPath, 40) + kDizName + "@X0F!";
    return;
  }
  std::optional<int> rc = RunArchiver(s, cmd, kDizName);
  if (rc && *rc != 0)
    s.pendingError = "@X0FA@X07rchiver ended with error code @X0F" + IntToStr(*rc) + "@X07: @X0B" +
                     e.FileName() + "@X0F!";
}

void FormatDescription(EditAreaState&, FileEntry& e, int) { e.lines = FormatToDizWidth(e.lines); }
