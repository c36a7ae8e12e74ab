/*
 * Serves the extension's host calls from ordinary files and two streams. Load() comes first and
 * fills the user image, level table and minutes in memory; changes are then made there and written
 * back as whole files. Signals take effect only at PollCarrier(), which runs the matching handler
 * from inside an ordinary host call. Open files are kept by handle number and locks by path, and a
 * platform IoError ends here as a plain result or an error line.
 */
#include "duvuop/file_host.h"

#include <cstdio>

#include "common/reward_queue.h"
#include "common/textutil.h"
#include "duvuop/format.h"
#include "duvuop/ini.h"
#include "platform/clock.h"

namespace uop {
namespace {

// PC colour numbers to ANSI ones.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

FileHost::FileHost(FileHostOptions opt, std::ostream& out, std::ostream& err)
    : opt_(std::move(opt)), out_(out), err_(err) {
  plat::CatchHangup();
  plat::CatchStop();
}

bool FileHost::Load(std::string& error) {
  if (!opt_.userRecord.empty()) {
    auto user = plat::ReadWholeFile(opt_.userRecord);
    if (!user) {
      error = "Cannot read the user record " + opt_.userRecord;
      return false;
    }
    // A shorter image would put fields beyond its end. A longer one is taken whole, so its extra
    // bytes go back too in UserChanged().
    if (user->size() < kUserRecord.minSize) {
      error = "The user record " + opt_.userRecord + " has " + std::to_string(user->size()) +
              " bytes, fewer than " + std::to_string(kUserRecord.minSize);
      return false;
    }
    user_ = std::move(*user);
  }
  if (!opt_.levels.empty()) {
    auto levels = plat::ReadWholeFile(opt_.levels);
    if (!levels) {
      error = "Cannot read the level table " + opt_.levels;
      return false;
    }
    levels_ = std::move(*levels);
  }
  if (!opt_.timeFile.empty()) {
    // A time file that cannot be read counts as new: it is created as 0, the value timeLeft_
    // already has.
    if (auto text = plat::ReadWholeFile(opt_.timeFile)) {
      timeLeft_ = LeadingNumber(*text);
    } else if (!WriteBack(opt_.timeFile, "0\n")) {
      error = "Cannot create the time file " + opt_.timeFile;
      return false;
    }
  }
  return true;
}

std::string FileHost::ExtensionDir() { return opt_.dir.empty() ? std::string() : opt_.dir + "\\"; }

void FileHost::PollCarrier() {
  // The flag is set before the call because a handler may use the host itself and come back here;
  // it would run again otherwise. Without a handler the signal is left waiting, not used up.
  if (!carrierDelivered_ && carrierHandler_ && plat::HangupSeen()) {
    carrierDelivered_ = true;
    carrierHandler_();
  }
  if (!stopDelivered_ && stopHandler_ && plat::StopSeen()) {
    stopDelivered_ = true;
    stopHandler_();
  }
}

void FileHost::InstallHandler(int event, std::function<int()> handler) {
  if (event == kEventStop) {
    stopHandler_ = std::move(handler);
  } else if (event == kEventCarrierLost) {
    carrierHandler_ = std::move(handler);
    if (opt_.carrierLostAfter == 0) plat::RaiseHangup();
  }
  PollCarrier();
}

void FileHost::RemoveHandler(int event) {
  if (event == kEventCarrierLost) carrierHandler_ = nullptr;
  if (event == kEventStop) stopHandler_ = nullptr;
}

void FileHost::Log(int, std::string_view format, const FormatArgs& args) {
  PollCarrier();
  const std::tm t = plat::LocalTimeNow();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d  ", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  const std::string line = stamp + FormatText(format, args) + "\r\n";
  if (opt_.log.empty()) {
    err_ << line << std::flush;
    return;
  }
  try {
    AppendToLog(opt_.log, line);  // as DUV's own LogFile: a FIFO or a device too
  } catch (const plat::IoError& e) {
    err_ << e.what() << '\n';
  }
}

void FileHost::ShowTextScreen(std::string_view baseName) {
  PollCarrier();
  if (opt_.screens.empty()) return;
  for (const char* ext : {".ANS", ".AVT", ".ASC"}) {
    if (auto text = plat::ReadWholeFile(opt_.screens + "\\" + std::string(baseName) + ext)) {
      out_ << *text << std::flush;
      return;
    }
  }
}

void FileHost::GotoXY(int col, int row) {
  PollCarrier();
  // The sequence takes the row first and counts from 1: column 5, row 3 is sent as 3;5.
  out_ << "\x1b[" << std::max(row, 1) << ';' << std::max(col, 1) << 'H';
}

void FileHost::SetColor(uint8_t attr) {
  PollCarrier();
  colored_ = true;
  // The leading 0 clears bold and blink, which are only switched on below. Attribute 0x1E gives
  // 0;1;33;44: bit 3 adds the 1, colour 6 maps to 3, and background 1 maps to 4.
  out_ << "\x1b[0";
  if (attr & 0x08) out_ << ";1";
  if (attr & 0x80) out_ << ";5";
  out_ << ";3" << kAnsiColor[attr & 7] << ";4" << kAnsiColor[(attr >> 4) & 7] << 'm';
}

void FileHost::Printf(std::string_view format, const FormatArgs& args) {
  PollCarrier();
  out_ << FormatText(format, args) << std::flush;
  // The TAB is the last thing the extension sends for a record.
  if (format == "\t" && ++appliedRecords_ == opt_.carrierLostAfter) {
    // The count is at least 1 when compared, so the default -1 never matches. Polling here runs
    // the handler before Printf() returns.
    plat::RaiseHangup();
    PollCarrier();
  }
}

bool FileHost::WriteBack(const std::string& path, const std::string& bytes) {
  // A stop asked for now takes effect after the record: the file is whole.
  const plat::HoldStopSignals hold;
  try {
    plat::AtomicFile f;
    f.Begin(path);
    f.Write(bytes);
    f.Commit();
    return true;
  } catch (const plat::IoError& e) {
    err_ << e.what() << '\n';
    return false;
  }
}

bool FileHost::AdjustTime(int16_t minutes) {
  PollCarrier();
  // The sum is made in 32 bits and may go below 0: 30 with -45 gives -15. timeLeft_ follows only
  // after the write, so a failure leaves both values old.
  const int32_t next = timeLeft_ + minutes;
  if (!opt_.timeFile.empty() && !WriteBack(opt_.timeFile, std::to_string(next) + "\n")) return false;
  timeLeft_ = next;
  return true;
}

bool FileHost::UserChanged() {
  PollCarrier();
  return opt_.userRecord.empty() || WriteBack(opt_.userRecord, user_);
}

std::optional<std::string> FileHost::IniLookup(std::string_view iniPath, std::string_view key,
                                               size_t bufSize) {
  PollCarrier();
  const auto text = plat::ReadWholeFile(iniPath);
  if (!text) return std::nullopt;
  auto v = LookupIniKey(*text, key);
  // bufSize counts a terminator, so 9 leaves 8 characters; 0 means no limit and must not reach the
  // subtraction.
  if (v && bufSize > 0) *v = CutString(*v, bufSize - 1);
  return v;
}

int32_t FileHost::TextToNumber(std::string_view text) { return LeadingNumber(text); }

int FileHost::Open(std::string_view path, std::string_view mode) {
  PollCarrier();
  OpenFile f;
  f.writing = mode == "wb" || mode == "ab";
  if (!f.writing && mode != "rb") return -1;
  const auto how = mode == "wb"   ? plat::File::Mode::Create
                   : mode == "ab" ? plat::File::Mode::Append
                                  : plat::File::Mode::Read;
  if (!f.file.Open(path, how)) return -1;
  // Numbers are not reused, so a handle kept after Close() finds no file instead of a newer one.
  const int h = nextHandle_++;
  files_.emplace(h, std::move(f));
  return h;
}

size_t FileHost::Read(int handle, char* buf, size_t n) {
  PollCarrier();
  auto it = files_.find(handle);
  if (it == files_.end() || it->second.writing) return 0;
  try {
    const size_t got = it->second.file.Read(buf, n);
    it->second.pos += static_cast<int64_t>(got);
    return got;
  } catch (const plat::IoError&) {
    // A failed read gives 0 just as the end does, but pos has not moved, so Eof() still says false
    // while bytes are left.
    return 0;
  }
}

bool FileHost::Write(int handle, const char* buf, size_t n) {
  PollCarrier();
  auto it = files_.find(handle);
  if (it == files_.end() || !it->second.writing) return false;
  try {
    it->second.file.Write(buf, n);
    return true;
  } catch (const plat::IoError&) {
    return false;
  }
}

bool FileHost::Eof(int handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return true;
  try {
    return it->second.pos >= it->second.file.Size();
  } catch (const plat::IoError&) {
    return true;
  }
}

bool FileHost::Close(int handle) {
  PollCarrier();
  auto it = files_.find(handle);
  if (it == files_.end()) return false;
  bool ok = true;
  try {
    // Sync comes first so that data the disk refused turns the result false; the handle is dropped
    // below in either case.
    if (it->second.writing) it->second.file.Sync();
    it->second.file.Close();
  } catch (const plat::IoError&) {
    ok = false;
  }
  files_.erase(it);
  return ok;
}

bool FileHost::Sync(int handle) {
  PollCarrier();
  auto it = files_.find(handle);
  if (it == files_.end() || !it->second.writing) return false;
  try {
    it->second.file.Sync();
    return true;
  } catch (const plat::IoError&) {
    return false;
  }
}

bool FileHost::Delete(std::string_view path) {
  PollCarrier();
  return plat::DeletePath(path);
}

bool FileHost::Rename(std::string_view from, std::string_view to) {
  PollCarrier();
  return plat::ReplacePath(from, to);
}

std::optional<FileStamp> FileHost::FindFile(std::string_view path) {
  PollCarrier();
  if (!plat::IsRegularFile(path)) return std::nullopt;
  const auto t = plat::GetFileDosTime(path);
  if (!t) return std::nullopt;
  return FileStamp{static_cast<uint16_t>(*t >> 16), static_cast<uint16_t>(*t & 0xFFFF)};
}

bool FileHost::Lock(std::string_view path) {
  PollCarrier();
  plat::LockFile lock;
  if (lock.Lock(path, kRewardLockAttempts, kRewardLockPauseMs, plat::SleepMs) != plat::LockState::Locked)
    return false;
  // The map keeps the lock beyond this call. Unlock() finds it by the same path text, so both
  // calls need one spelling.
  locks_[std::string(path)] = std::move(lock);
  return true;
}

void FileHost::Unlock(std::string_view path) { locks_.erase(std::string(path)); }

void FileHost::End() {
  // Only a run that sent colours gets the reset.
  if (colored_) out_ << "\x1b[0m";
  out_ << std::flush;
}

}  // namespace uop
