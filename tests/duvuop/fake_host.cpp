/*
 * Stands in for the real host with maps and strings in memory. Host operations defined here start
 * with Tick, which numbers the call, may throw or run a handler, and reports whether this call is
 * the one to fail; only then does the operation take effect. File operations work on files through
 * the handles in open_, and visible effects are appended to shown in call order.
 */
#include "tests/duvuop/fake_host.h"

#include <algorithm>
#include <cstdio>

#include "common/binfield.h"
#include "duvuop/format.h"
#include "duvuop/ini.h"
#include "tests/duvuop/uop_files.h"

// Zero-filled, so level, credits and KBytes read as 0 until a test sets them.
FakeHost::FakeHost() : user(uop::kUserRecord.minSize + 12, '\0') {}

void FakeHost::SetUserName(const std::string& name) {
  PutZString(user, uop::kUserRecord.nameOffset, uop::kUserRecord.nameField, name);
}
uint16_t FakeHost::Level() const { return GetU16(user, uop::kUserRecord.levelOffset); }
uint32_t FakeHost::Credits() const { return GetU32(user, uop::kUserRecord.creditsOffset); }
int32_t FakeHost::KBytes() const { return static_cast<int32_t>(GetU32(user, uop::kUserRecord.kbytesOffset)); }
void FakeHost::SetCredits(uint32_t v) { PutU32(user, uop::kUserRecord.creditsOffset, v); }
void FakeHost::SetKBytes(int32_t v) { PutU32(user, uop::kUserRecord.kbytesOffset, static_cast<uint32_t>(v)); }

void FakeHost::AddLevel(uint16_t level, const std::string& id) { levels += LevelEntry(level, id); }

bool FakeHost::Tick(bool mayThrow) {
  // Numbers count from 0. The count moves on before a handler runs, so host calls made inside the
  // handler get later numbers and cannot trigger it again.
  const int n = calls++;
  // The comparison is >= because Close and Unlock pass false and let their number go by; the next
  // call that may throw then does. The throw comes before the operation has changed anything.
  if (mayThrow && killAtCall >= 0 && n >= killAtCall) throw Killed{};
  if (n == carrierAtCall && handler_) handler_();
  if (n == stopAtCall && stopHandler_) stopHandler_();
  return n == failAtCall;
}

void FakeHost::InstallHandler(int event, std::function<int()> handler) {
  // Counted before the handler is stored, so a carrier loss set for this very call does not reach
  // the new handler.
  Tick();
  if (event == uop::kEventCarrierLost) {
    handler_ = std::move(handler);
    handlerInstalled = true;
  }
  if (event == uop::kEventStop) stopHandler_ = std::move(handler);
}

void FakeHost::RemoveHandler(int event) {
  Tick();
  if (event == uop::kEventCarrierLost) {
    handler_ = nullptr;
    handlerInstalled = false;
  }
  if (event == uop::kEventStop) stopHandler_ = nullptr;
}

void FakeHost::Log(int, std::string_view format, const uop::FormatArgs& args) {
  Tick();
  logs.push_back(uop::FormatText(format, args));
}

void FakeHost::ShowTextScreen(std::string_view baseName) {
  // Taken before Tick, so it is the number Tick is about to give this call.
  screenCalls.push_back(calls);
  Tick();
  shown.push_back("screen " + std::string(baseName));
}

void FakeHost::GotoXY(int col, int row) {
  Tick();
  shown.push_back("goto " + std::to_string(col) + "," + std::to_string(row));
}

void FakeHost::SetColor(uint8_t attr) {
  Tick();
  char buf[16];
  std::snprintf(buf, sizeof buf, "color %02X", attr);
  shown.push_back(buf);
}

void FakeHost::Printf(std::string_view format, const uop::FormatArgs& args) {
  Tick();
  shown.push_back("print " + std::string(format) + " [" + uop::FormatText(format, args) + "]");
}

bool FakeHost::AdjustTime(int16_t minutes) {
  // Tick stands first so that the call is counted even when adjustTimeFails is set.
  if (Tick() || adjustTimeFails) return false;
  timeAdjusted += minutes;
  shown.push_back(std::string("time ") + (minutes >= 0 ? "+" : "") + std::to_string(minutes));
  return true;
}

bool FakeHost::UserChanged() {
  if (Tick() || userChangedFails) return false;
  shown.push_back("changed");
  return true;
}

std::optional<std::string> FakeHost::IniLookup(std::string_view iniPath, std::string_view key,
                                               size_t bufSize) {
  if (Tick()) return std::nullopt;
  auto it = files.find(std::string(iniPath));
  if (it == files.end()) return std::nullopt;
  auto v = uop::LookupIniKey(it->second, key);
  // Keeps one byte for a terminator: a bufSize of 8 leaves at most 7 characters. A bufSize of 0
  // skips the cut, as 0 - 1 would wrap.
  if (v && bufSize > 0 && v->size() > bufSize - 1) v->resize(bufSize - 1);
  return v;
}

int32_t FakeHost::TextToNumber(std::string_view text) {
  Tick();
  return uop::LeadingNumber(text);
}

int FakeHost::Open(std::string_view path, std::string_view mode) {
  if (Tick()) return -1;
  const std::string p(path);
  const bool writing = mode == "wb" || mode == "ab";
  if (writing && unwritable.count(p)) return -1;
  if (mode == "wb") {
    // The old content is gone as soon as the file is opened, so a run killed before its first
    // write leaves an empty file.
    files[p].clear();
  } else if ((mode != "rb" && mode != "ab") || !files.count(p)) {
    return -1;
  }
  open_[nextHandle_] = {p, writing, 0};
  return nextHandle_++;
}

size_t FakeHost::Read(int handle, char* buf, size_t n) {
  if (Tick()) return 0;
  auto it = open_.find(handle);
  if (it == open_.end() || it->second.writing) return 0;
  const std::string& data = files[it->second.path];
  // Returns what is left, up to n: with 10 bytes, pos 8 and n 4, got is 2. The inner min stops the
  // unsigned subtraction from wrapping if the file has shrunk below pos.
  const size_t got = std::min(n, data.size() - std::min(data.size(), it->second.pos));
  std::copy_n(data.data() + it->second.pos, got, buf);
  it->second.pos += got;
  return got;
}

bool FakeHost::Write(int handle, const char* buf, size_t n) {
  if (Tick()) return false;
  auto it = open_.find(handle);
  if (it == open_.end() || !it->second.writing) return false;
  files[it->second.path].append(buf, n);
  return true;
}

bool FakeHost::Eof(int handle) {
  Tick();
  auto it = open_.find(handle);
  // An unknown handle counts as at the end, so a read loop on it stops.
  return it == open_.end() || it->second.pos >= files[it->second.path].size();
}

bool FakeHost::Close(int handle) {
  const bool fail = Tick(false);
  // The erase comes first, so the handle is gone even when the close is made to fail.
  return open_.erase(handle) == 1 && !fail;
}

bool FakeHost::Sync(int handle) {
  if (Tick()) return false;
  auto it = open_.find(handle);
  return it != open_.end() && it->second.writing;
}

bool FakeHost::Delete(std::string_view path) {
  if (Tick()) return false;
  return files.erase(std::string(path)) == 1;
}

bool FakeHost::Rename(std::string_view from, std::string_view to) {
  if (Tick()) return false;
  auto it = files.find(std::string(from));
  if (it == files.end()) return false;
  files[std::string(to)] = it->second;
  files.erase(std::string(from));
  return true;
}

std::optional<uop::FileStamp> FakeHost::FindFile(std::string_view path) {
  if (Tick()) return std::nullopt;
  const std::string p(path);
  if (!files.count(p)) return std::nullopt;
  auto it = stamps.find(p);
  // A file without an entry in stamps still exists and gets a default stamp.
  return it == stamps.end() ? uop::FileStamp{} : it->second;
}

bool FakeHost::Lock(std::string_view) {
  // One flag serves every path, so a second Lock fails until Unlock.
  if (Tick() || lockBusy || locked) return false;
  locked = true;
  return true;
}

void FakeHost::Unlock(std::string_view) {
  Tick(false);
  locked = false;
}
