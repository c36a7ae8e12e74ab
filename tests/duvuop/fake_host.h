// A host that keeps its files in memory and records every call, for driving
// the extension. Carrier loss or a file failure can be injected at any call.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "duvuop/host.h"

class FakeHost : public uop::Host {
 public:
  FakeHost();

  // ---- Set up by the test -----------------------------------------------------
  std::string user;    // the user record image
  std::string levels;  // 28-byte entries
  uint16_t node = 3;
  std::string dir = "C:\\PB\\";
  std::map<std::string, std::string> files;
  std::map<std::string, uop::FileStamp> stamps;  // directory entries of files
  int carrierAtCall = -1;                        // the handler runs when call number N starts
  int stopAtCall = -1;                           // the same for the stop handler
  int failAtCall = -1;                           // call number N fails, if it is a file operation
  // The run dies at call number N (or, when that call is Close or Unlock,
  // which destructors make, at the next one): it throws Killed.
  int killAtCall = -1;
  struct Killed {};
  bool lockBusy = false;
  // The host cannot keep these changes; files here cannot be opened to write.
  bool userChangedFails = false, adjustTimeFails = false;
  std::set<std::string> unwritable;

  // ---- Recorded -----------------------------------------------------------------
  // Screen, cursor, colour, output, time and user-record calls in order:
  // "screen DUVTIMRE", "goto 3,4", "color 1F", "print %3ld [  5]", "time +5",
  // "changed".
  std::vector<std::string> shown;
  std::vector<std::string> logs;  // formatted log lines
  int calls = 0;                  // operations called so far
  std::vector<int> screenCalls;   // call numbers of ShowTextScreen
  bool ended = false;
  bool handlerInstalled = false;
  int timeAdjusted = 0;  // also the time left of the call

  // Helpers for tests.
  void SetUserName(const std::string& name);
  uint16_t Level() const;
  uint32_t Credits() const;
  int32_t KBytes() const;
  void SetCredits(uint32_t v);
  void SetKBytes(int32_t v);
  void AddLevel(uint16_t level, const std::string& id);

  std::string& UserRecord() override { return user; }
  std::string_view LevelTable() override { return levels; }
  int LevelCount() override { return static_cast<int>(levels.size() / uop::kLevelEntrySize); }
  uint16_t NodeNumber() override { return node; }
  std::string ExtensionDir() override { return dir; }

  void InstallHandler(int event, std::function<int()> handler) override;
  void RemoveHandler(int event) override;
  void Log(int level, std::string_view format, const uop::FormatArgs& args) override;
  void ShowTextScreen(std::string_view baseName) override;
  void GotoXY(int col, int row) override;
  void SetColor(uint8_t attr) override;
  void Printf(std::string_view format, const uop::FormatArgs& args) override;
  bool AdjustTime(int16_t minutes) override;
  bool UserChanged() override;
  int32_t TimeLeft() override { return timeAdjusted; }
  std::optional<std::string> IniLookup(std::string_view iniPath, std::string_view key,
                                       size_t bufSize) override;
  int32_t TextToNumber(std::string_view text) override;
  int Open(std::string_view path, std::string_view mode) override;
  size_t Read(int handle, char* buf, size_t n) override;
  bool Write(int handle, const char* buf, size_t n) override;
  bool Eof(int handle) override;
  bool Close(int handle) override;
  bool Sync(int handle) override;
  bool Delete(std::string_view path) override;
  bool Rename(std::string_view from, std::string_view to) override;
  std::optional<uop::FileStamp> FindFile(std::string_view path) override;
  bool Lock(std::string_view path) override;
  void Unlock(std::string_view path) override;
  void End() override {
    ++calls;
    ended = true;
  }

  bool locked = false;

 private:
  struct Open_ {
    std::string path;
    bool writing = false;
    size_t pos = 0;
  };
  // Counts the call; runs the carrier (or stop) handler when its turn has
  // come; true when this call is the one that fails.
  bool Tick(bool mayThrow = true);

  std::function<int()> handler_, stopHandler_;
  std::map<int, Open_> open_;
  int nextHandle_ = 1;
};
