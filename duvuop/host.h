// What the extension needs from the BBS that runs it, and nothing more. The
// board fills in the values and offers the operations; the extension never
// touches a file, the screen or the log by any other way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/proboard_user.h"

namespace uop {

// The host's user record and level table, as far as the extension reads
// and changes them.
using pbuser::kLevelEntrySize;
using pbuser::kLevelIdField;
using pbuser::kLevelIdOffset;
using pbuser::kLevelValueOffset;
using pbuser::kUserRecord;
using pbuser::UserRecordLayout;

inline constexpr int kEventCarrierLost = 7;
// Not a board event: the host is told to stop (the file host's SIGTERM and
// SIGINT), and the run ends as after carrier loss.
inline constexpr int kEventStop = 1000;

// Values for a format text: %s takes a text, the number conversions a number.
using FormatArg = std::variant<int32_t, std::string>;
using FormatArgs = std::vector<FormatArg>;

// Date and time of a file's directory entry (DOS packed).
struct FileStamp {
  uint16_t date = 0;
  uint16_t time = 0;
  bool operator==(const FileStamp&) const = default;
};

class Host {
 public:
  virtual ~Host() = default;

  // ---- Values ---------------------------------------------------------------
  // The user on line; changes are made in place, then UserChanged().
  virtual std::string& UserRecord() = 0;
  virtual std::string_view LevelTable() = 0;  // LevelCount() entries
  virtual int LevelCount() = 0;
  virtual uint16_t NodeNumber() = 0;
  virtual std::string ExtensionDir() = 0;  // ends with a backslash

  // ---- Operations -----------------------------------------------------------
  // The handler runs when the event happens (kEventCarrierLost: the caller
  // hung up; kEventStop: the run is to end).
  virtual void InstallHandler(int event, std::function<int()> handler) = 0;
  virtual void RemoveHandler(int event) = 0;
  virtual void Log(int level, std::string_view format, const FormatArgs& args) = 0;
  virtual void ShowTextScreen(std::string_view baseName) = 0;
  virtual void GotoXY(int col, int row) = 0;
  virtual void SetColor(uint8_t attr) = 0;
  virtual void Printf(std::string_view format, const FormatArgs& args) = 0;
  // Both say whether the change was kept (written where the host keeps it);
  // false leaves the old value there.
  virtual bool AdjustTime(int16_t minutes) = 0;
  virtual bool UserChanged() = 0;
  // Minutes left of the call, as AdjustTime changes them.
  virtual int32_t TimeLeft() = 0;
  // The key's value cut to bufSize - 1 characters; nullopt when the key is
  // not there.
  virtual std::optional<std::string> IniLookup(std::string_view iniPath, std::string_view key,
                                               size_t bufSize) = 0;
  // The host's text-to-number conversion (leading digits, as atoi).
  virtual int32_t TextToNumber(std::string_view text) = 0;

  // Files. Open modes "rb", "wb" and "ab" (an existing file, written at its
  // end); -1 when the file cannot be opened.
  // Close of a file written reports whether its data reached the disk.
  // Rename replaces an existing target in one step. Lock takes the
  // exclusive lock on a lock file, waiting a bounded time.
  virtual int Open(std::string_view path, std::string_view mode) = 0;
  virtual size_t Read(int handle, char* buf, size_t n) = 0;
  virtual bool Write(int handle, const char* buf, size_t n) = 0;
  virtual bool Eof(int handle) = 0;
  virtual bool Close(int handle) = 0;
  // The data written so far is on the disk (a file stays open for more).
  virtual bool Sync(int handle) = 0;
  virtual bool Delete(std::string_view path) = 0;
  virtual bool Rename(std::string_view from, std::string_view to) = 0;
  virtual std::optional<FileStamp> FindFile(std::string_view path) = 0;
  virtual bool Lock(std::string_view path) = 0;
  virtual void Unlock(std::string_view path) = 0;

  // Control goes back to the board.
  virtual void End() = 0;
};

}  // namespace uop
