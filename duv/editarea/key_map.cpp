#include "duv/editarea/key_map.h"

#include <algorithm>

#include "common/flag_set.h"
#include "common/settings.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/ui/output.h"
#include "platform/ascii.h"
#include "platform/keys.h"

namespace {

// When a key acts. A key whose conditions fail does nothing.
enum class When : unsigned {
  NotEmpty = 1,
  NotMarking = 2,
  Marking = 4,
  AFile = 8,              // the current entry is neither missing nor a text entry
  NotText = 16,           // the current entry is no text entry
  Tagged = 32,            // at least one entry is tagged
  BelowMax = 64,          // fewer than kMaxEntries entries
  CtrlFKeyCommand = 128,  // the CTRL-F key of the row's argument has a command
};
using Conditions = FlagSet<When>;

// What follows a command that ran: the redraws, and what it does to the
// state besides its operation.
enum class After : unsigned {
  Full = 1,
  Page = 2,
  Status = 4,
  Header = 8,
  Highlight = 16,
  SetsChanged = 32,
  PageToCurrent = 64,  // page start = current rounded down to a page
  ClampCurrent = 128,  // a current index past the end goes onto the last entry
  ForgetStatus = 256,  // layouts without size and date: check every entry again
};
using Effects = FlagSet<After>;

struct KeyRow {
  plat::Key key;     // a character (letters in upper case) or an extended key
  int keyCount = 1;  // scan codes key.scan .. key.scan + keyCount - 1 (CTRL-F1..F10)
  Conditions when;
  PlainOperation plain = nullptr;  // a plain operation, or
  BulkCommand bulk;                // a bulk one
  Effects after;
};

constexpr plat::Key Ch(int ch) { return plat::CharKey(static_cast<uint8_t>(ch)); }
constexpr plat::Key Scan(int scan) { return plat::ScanKey(static_cast<uint8_t>(scan)); }

constexpr KeyRow Plain(plat::Key key, Conditions when, PlainOperation op, Effects after = {}) {
  return {key, 1, when, op, {}, after};
}
constexpr KeyRow Bulk(plat::Key key, Conditions when, BulkCommand command, Effects after = {},
                      int keyCount = 1) {
  return {key, keyCount, when, nullptr, command, after};
}

using enum When;
using A = After;
using plat::AltScanCode;
using plat::CtrlFKey;
using plat::CtrlKey;
using plat::FKey;

constexpr Conditions kEntryCommand = NotEmpty | NotMarking;

// Rows are tried in order; the first whose key matches and whose conditions
// hold acts.
const KeyRow kKeyTable[] = {
    // Moving around.
    Plain(Scan(plat::kScanLeft), {}, ShowPreviousStatusBar),
    Plain(Scan(plat::kScanRight), {}, ShowNextStatusBar),
    Plain(Scan(plat::kScanUp), {}, MoveUp),
    Plain(Scan(plat::kScanDown), {}, MoveDown),
    Plain(Scan(plat::kScanPgUp), {}, MovePageUp),
    Plain(Scan(plat::kScanPgDn), {}, MovePageDown),
    Plain(Scan(plat::kScanHome), {}, MoveToPageTop),
    Plain(Scan(plat::kScanEnd), {}, MoveToPageBottom),
    Plain(Scan(plat::kScanCtrlHome), {}, MoveToFirstEntry),
    Plain(Scan(plat::kScanCtrlPgUp), {}, MoveToFirstEntry),
    Plain(Scan(plat::kScanCtrlEnd), {}, MoveToLastEntry),
    Plain(Scan(plat::kScanCtrlPgDn), {}, MoveToLastEntry),

    // Saving and leaving.
    Plain(Scan(FKey(2)), {}, SaveArea, A::Header),
    Plain(Ch(CtrlKey('S')), {}, SaveArea, A::Header),
    Plain(Scan(AltScanCode('S')), NotMarking, SaveAndLeave),
    Plain(Scan(AltScanCode('X')), {}, SaveAndQuit),
    Plain(Ch(plat::kKeyEsc), {}, LeaveOrStopMarking),

    // ENTER ends a marked range; otherwise it views and edits.
    Plain(Ch(plat::kKeyEnter), Marking, EndMarkedRange),
    Plain(Ch(plat::kKeyEnter), kEntryCommand, ViewAndEditDescription, A::Full),

    // The description clipboard.
    Plain(Ch(CtrlKey('C')), kEntryCommand, CopyDescription),
    Plain(Ch(CtrlKey('X')), kEntryCommand, CutDescription),
    Plain(Ch(CtrlKey('V')), kEntryCommand, PasteDescription),

    // Descriptions and entries.
    Plain(Ch('\t'), kEntryCommand, EditDescription, A::Full),
    Plain(Ch('E'), kEntryCommand, EditDescription, A::Full),
    Plain(Ch('V'), kEntryCommand | AFile, ViewCurrentFile, A::Full),
    Plain(Ch('D'), kEntryCommand | NotText, EditDownloadCounter, A::Status | A::Page),
    Plain(Ch('R'), kEntryCommand | NotText, RenameEntry, A::Status | A::Page),
    Plain(Ch('T'), kEntryCommand, TouchEntries, A::Status | A::Page),
    Plain(Ch('U'), kEntryCommand | NotText, RewardUploader, A::Status | A::Page),
    Plain(Scan(plat::kScanDel), NotMarking, DeleteEntries, A::Status | A::Page),
    Plain(Scan(plat::kScanIns), BelowMax | NotMarking, InsertTextLine,
          A::Page | A::SetsChanged | A::PageToCurrent),
    Plain(Ch('M'), Tagged | NotMarking, MoveTaggedEntries, A::Status | A::Page | A::SetsChanged),
    Plain(Ch('H'), NotMarking, HurlEntries, A::Full | A::ClampCurrent | A::PageToCurrent),
    Plain(Ch('W'), NotMarking, RunHurlWizard, A::Full | A::ClampCurrent | A::PageToCurrent),
    Plain(Ch('C'), NotMarking, CopyEntries, A::Full),
    Plain(Ch('K'), NotMarking, KillEntries, A::Status | A::Page),
    Plain(Ch('A'), NotMarking, AdoptFiles, A::Header | A::Page),
    Plain(Ch('!'), {}, ForgetFileStatus, A::Page),

    // Tagging, selecting, finding.
    Plain(Ch(' '), kEntryCommand, ToggleTagAndMoveDown),
    Plain(Ch('*'), NotMarking, InvertTags, A::Page),
    Plain(Ch(CtrlKey('A')), NotMarking, TagAll, A::Page),
    Plain(Ch(CtrlKey('U')), NotMarking, UntagAll, A::Page),
    Plain(Scan(FKey(5)), NotMarking, UntagAll, A::Page),
    Plain(Ch('S'), NotMarking, SelectEntries, A::Full),
    Plain(Ch('L'), kEntryCommand, LocateEntry, A::Full),
    Plain(Ch('F'), kEntryCommand, FindText, A::Status | A::Page),
    Plain(Ch('I'), Tagged | NotMarking, ShowTaggedInfo, A::Full),

    // Sorting.
    Plain(Ch('O'), kEntryCommand, AskSortAreaOrRange, A::Status | A::Page),
    Plain(Scan(AltScanCode('W')), {}, StartDefaultSortMarking, A::Status | A::Highlight),

    // Description sources and external commands, by the bulk rule.
    Bulk(Ch(CtrlKey('F')), {},
         {" Formatting descriptions...", " Formatting description...", false, false, FormatDescription},
         A::Header | A::Highlight | A::SetsChanged),
    Bulk(Ch(CtrlKey('G')), {},
         {" Getting descriptions...", " Getting description...", true, false, GetDescription},
         A::Full | A::SetsChanged),
    Bulk(
        Ch(CtrlKey('P')), {},
        {" Putting descriptions into DIZ...", " Putting description into DIZ...", true, true, PutDescription},
        A::Full),
    Bulk(Scan(CtrlFKey(1)), kEntryCommand | CtrlFKeyCommand, {"", "", true, true, RunCtrlFKey}, A::Full, 10),

    // Views of the area and the board.
    Plain(Ch('P'), kEntryCommand, SimulateProBoardList, A::Full),
    Plain(Scan(AltScanCode('F')), {}, ShowFreeSpace, A::Full),
    // Full: its dialog covers the panel frame, which a page redraw leaves out.
    Plain(Scan(AltScanCode('T')), NotMarking, ChangeFilesBbsLayout, A::Full),
    Plain(Scan(AltScanCode('J')), {}, OpenShell, A::Full | A::ForgetStatus),
    Plain(Ch(CtrlKey('H')), {}, CreateHtmlPage, A::Full),
    Plain(Scan(FKey(1)), {}, ShowHelp, A::Full),
    Plain(Ch('?'), {}, ShowHelp, A::Full),
};

bool ConditionsHold(const EditAreaState& s, Conditions c, int argument) {
  const int count = s.Count();
  if (c.Has(NotEmpty) && count == 0) return false;
  if (c.Has(NotMarking) && s.marking) return false;
  if (c.Has(Marking) && !s.marking) return false;
  if (c.Has(Tagged) && s.list.taggedCount < 1) return false;
  if (c.Has(BelowMax) && count >= kMaxEntries) return false;
  if (c.Has(AFile) || c.Has(NotText)) {
    if (count == 0) return false;
    const FileEntry& e = s.list[s.cursor.current];
    if (c.Has(NotText) && e.IsText()) return false;
    if (c.Has(AFile) && !e.IsFile()) return false;
  }
  if (c.Has(CtrlFKeyCommand) && GetCtrlFKey(g_settings, argument).Cmd.empty()) return false;
  return true;
}

void ApplyAfter(EditAreaState& s, Effects after) {
  if (after.Has(A::SetsChanged)) s.changed = true;
  if (after.Has(A::ClampCurrent)) s.cursor.Clamp(s.Count());
  if (after.Has(A::PageToCurrent)) s.cursor.PageToCurrent();
  if (after.Has(A::ForgetStatus)) ForgetFileStatus(s);
  if (after.Has(A::Full)) s.redrawAll = true;
  if (after.Has(A::Page)) s.redrawPage = true;
  if (after.Has(A::Status)) s.redrawStatus = true;
  if (after.Has(A::Header)) s.redrawHeader = true;
  if (after.Has(A::Highlight)) s.redrawHighlight = true;
}

// The row's argument for this key (1 + the offset in a range of keys), 0 when
// the row does not match it.
int MatchRow(const KeyRow& row, plat::Key k) {
  if (row.keyCount == 1) return row.key == k ? 1 : 0;
  if (!k.IsExtended() || k.scan < row.key.scan || k.scan >= row.key.scan + row.keyCount) return 0;
  return k.scan - row.key.scan + 1;
}

// Runs the row's action; false when it did not run.
bool RunRow(EditAreaState& s, const KeyRow& row, int argument) {
  if (row.plain) {
    row.plain(s);
    return true;
  }
  if (!row.bulk.operation) return false;
  BulkCommand command = row.bulk;
  if (row.keyCount > 1) command.argument = argument;
  return RunBulkCommand(s, command);
}

}  // namespace

void HandleEditKey(EditAreaState& s, plat::Key k) {
  k.ch = plat::AsciiUpper(k.ch);
  for (const KeyRow& row : kKeyTable) {
    const int match = MatchRow(row, k);
    if (match == 0) continue;
    const int argument = row.keyCount > 1 ? match : 0;
    if (!ConditionsHold(s, row.when, argument)) continue;
    if (RunRow(s, row, argument)) ApplyAfter(s, row.after);
    return;
  }
}
