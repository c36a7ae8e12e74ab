// The operations behind the keys of the edit-area screen, declared in one
// place; each lives in the file of its concern. The key table (key_map.cpp)
// decides when an operation may run and what is redrawn after it.
//
// A plain operation acts on the state. A bulk operation acts on one entry and
// is run by RunBulkCommand (bulk.cpp): on every tagged entry when at least one
// is tagged, else on the entry under the cursor.
#pragma once

#include <string>
#include <string_view>

#include "duv/editarea/edit_state.h"
#include "platform/console.h"

struct FileEntry;

using PlainOperation = void (*)(EditAreaState& s);
using BulkOperation = void (*)(EditAreaState& s, FileEntry& entry, int argument);

// A command of the bulk rule.
struct BulkCommand {
  std::string_view pluralNotice;    // row 1 before the tagged walk; empty: none
  std::string_view singularNotice;  // row 1 before the current entry; empty: none
  // Check unchecked entries and skip missing and text entries (all but
  // CTRL-F); the current entry must then be a file.
  bool filesOnly = true;
  // Runs CheckFileStatus on each entry after the operation (CTRL-P, CTRL-Fn).
  bool recheckAfter = false;
  BulkOperation operation = nullptr;  // nullptr: not part of the program yet
  int argument = 0;                   // the key number of CTRL-F1..CTRL-F10
};

// Several errors of one command over many entries make one row-25 line:
// their count and the last one. Take() after each entry collects the error it
// left; the line is set when the tally goes.
class ErrorTally {
 public:
  explicit ErrorTally(EditAreaState& s) : s_(s) {}
  ~ErrorTally();
  ErrorTally(const ErrorTally&) = delete;
  ErrorTally& operator=(const ErrorTally&) = delete;
  void Take();

 private:
  EditAreaState& s_;
  int count_ = 0;
  std::string last_;
};

// Runs the operation by the bulk rule (no range may be being marked); false
// when it did not run at all.
bool RunBulkCommand(EditAreaState& s, const BulkCommand& command);

// ---- Moving around (navigation.cpp) -------------------------------------------------
void ShowPreviousStatusBar(EditAreaState& s);  // Left
void ShowNextStatusBar(EditAreaState& s);      // Right
void MoveUp(EditAreaState& s);
void MoveDown(EditAreaState& s);
void MovePageUp(EditAreaState& s);
void MovePageDown(EditAreaState& s);
void MoveToPageTop(EditAreaState& s);     // Home
void MoveToPageBottom(EditAreaState& s);  // End
void MoveToFirstEntry(EditAreaState& s);  // CTRL-Home, CTRL-PgUp
void MoveToLastEntry(EditAreaState& s);   // CTRL-End, CTRL-PgDn
// The mouse on the list (columns 1 to 34 of the list rows): a click makes
// an entry current, a double click also acts as ENTER; the wheel moves three
// entries. Returns true when the key asks for ENTER.
bool MoveByMouse(EditAreaState& s, plat::Key key);

// ---- The description editor (desc_editor.cpp) ------------------------------------------
// The editor screen on the current entry (TAB, E; ENTER after the viewer);
// sets changed when the description was altered; the caller redraws.
void EditDescription(EditAreaState& s);

// ---- Tagging (tagging.cpp) ---------------------------------------------------------
void ToggleTagAndMoveDown(EditAreaState& s);  // Space
void InvertTags(EditAreaState& s);            // *
void TagAll(EditAreaState& s);                // CTRL-A
void UntagAll(EditAreaState& s);              // CTRL-U, F5
void SelectEntries(EditAreaState& s);         // S: the Select dialog
// L and F: from the entry after the cursor to the last, the first whose
// NAME.EXT matches the wildcard (L), or holds the text in its name or its
// description (F); the shared search text is the starting answer and keeps
// the new one. No match beeps.
void LocateEntry(EditAreaState& s);
void FindText(EditAreaState& s);
void ShowTaggedInfo(EditAreaState& s);  // I: the tagged-entries report

// ---- The description clipboard (clipboard.cpp) -----------------------------------------
void CopyDescription(EditAreaState& s);   // CTRL-C
void CutDescription(EditAreaState& s);    // CTRL-X
void PasteDescription(EditAreaState& s);  // CTRL-V

// ---- Sorting and range marking (range_marking.cpp) ----------------------------------------
void AskSortAreaOrRange(EditAreaState& s);       // O
void StartDefaultSortMarking(EditAreaState& s);  // ALT-W
void EndMarkedRange(EditAreaState& s);           // ENTER while marking

// ---- Saving and leaving (edit_area.cpp) -------------------------------------------------
void SaveArea(EditAreaState& s);            // F2, CTRL-S
void SaveAndLeave(EditAreaState& s);        // ALT-S
void SaveAndQuit(EditAreaState& s);         // ALT-X
void LeaveOrStopMarking(EditAreaState& s);  // ESC
// Saves the area: refuses a list the reader truncated or a file that could
// not be read; an I/O error shows on row 25 and keeps every change. sortFirst
// applies AutoSort. True when written.
bool SaveEditedArea(EditAreaState& s, bool sortFirst);

// ---- Help (help.cpp) ---------------------------------------------------------------------
void ShowHelp(EditAreaState& s);  // F1, ?

// ---- Child programs (external_commands.cpp) -----------------------------------------------
void OpenShell(EditAreaState& s);        // ALT-J
void ViewCurrentFile(EditAreaState& s);  // V
// ENTER: a file is viewed first; then the description editor, for any entry.
void ViewAndEditDescription(EditAreaState& s);
// CTRL-F<n> with n the argument; an empty command does nothing.
void RunCtrlFKey(EditAreaState& s, FileEntry& e, int n);
// Every entry's size, date and presence are read again when next needed (after
// ALT-J and a command with ~!); layouts FDSE and FSDE carry them: no change.
void ForgetFileStatus(EditAreaState& s);

// ---- Description sources (desc_sources.cpp) -------------------------------------------------
void GetDescription(EditAreaState& s, FileEntry& e, int argument);     // CTRL-G
void PutDescription(EditAreaState& s, FileEntry& e, int argument);     // CTRL-P
void FormatDescription(EditAreaState& s, FileEntry& e, int argument);  // CTRL-F

// ---- Entries and their files (entry_commands.cpp) -------------------------------------------
// K: kills the tagged entries (or the current one) after the question: their
// files are erased, then the entries removed. A file that cannot be erased
// (read-only) keeps its entry, tagged, and shows an error. Entries that read
// as missing in an area whose directory is missing or empty need a second Y.
// Sets changed when answered Y; moves the cursor and page start onto what is
// left. Also the kill after a punishment (KillAfterPunish).
void KillEntries(EditAreaState& s);
// Del: the same without touching any file.
void DeleteEntries(EditAreaState& s);
// A: appends an entry for every file of the area's directory that no entry
// lists, in name order, up to the list's limit.
void AdoptFiles(EditAreaState& s);
void RenameEntry(EditAreaState& s);          // R: entry and file, never over another file
void TouchEntries(EditAreaState& s);         // T: a new date for files and entries
void EditDownloadCounter(EditAreaState& s);  // D
void InsertTextLine(EditAreaState& s);       // Ins: an empty text entry at the cursor

// ---- Copy, hurl and move (copy_hurl.cpp) -------------------------------------------------------
// C and H: the tagged entries (or the current one) with their files to an area
// (the entries appended to its FILES.BBS in its own layout) or a directory.
// Refused when the target listing is the one being edited; a file is never
// copied onto itself. An entry leaves the list (hurl) only when its file moved
// and its line was appended; otherwise it stays, tagged, with an error.
void CopyEntries(EditAreaState& s);
void HurlEntries(EditAreaState& s);
// M: gathers the tagged entries, in list order, in front of the cursor entry.
void MoveTaggedEntries(EditAreaState& s);

// ---- HurlWizard (hurl_wizard.cpp) ----------------------------------------------------------------
// W: every tagged entry (or the current one) through the rules.
void RunHurlWizard(EditAreaState& s);

// ---- Views of the area and the board ----------------------------------------------------
void SimulateProBoardList(EditAreaState& s);  // P (list_simulator.cpp)
void ShowFreeSpace(EditAreaState& s);         // ALT-F (free_space.cpp)
// ALT-T (layout_change.cpp): writes the FILES.BBS at once in the chosen
// layout through the normal save; a failed write keeps the old layout.
void ChangeFilesBbsLayout(EditAreaState& s);
void CreateHtmlPage(EditAreaState& s);  // CTRL-H (html_command.cpp)

// ---- Reward and punish (reward.cpp) -----------------------------------------------------
// U: finds the uploader of the current file in the upload log and queues a
// reward or punishment for that user in DUV.UOP; with KillAfterPunish the
// punish branch ends with KillEntries.
void RewardUploader(EditAreaState& s);
