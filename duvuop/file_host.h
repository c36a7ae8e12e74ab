// A host made of plain files, for the sysop who wants to see what a logon
// will do to a user, and for end-to-end tests: the user record is a binary
// image file, the level table a file of 28-byte entries, text screens and
// output go to a stream with ANSI cursor and colour sequences, log lines to a
// file, the minutes left of the call to a number file. SIGHUP is carrier loss;
// SIGTERM and SIGINT stop the run the same way.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "duvuop/host.h"
#include "platform/dosfs.h"
#include "platform/lockfile.h"

namespace uop {

struct FileHostOptions {
  std::string userRecord;  // empty: no user (listing the queue)
  std::string levels;
  std::string dir = ".";  // DUVUOP.INI and DUVUOP.BCF
  std::string screens;    // <BASE>.ANS, .AVT or .ASC
  std::string log;        // empty: the error stream
  std::string timeFile;
  uint16_t node = 1;
  int carrierLostAfter = -1;  // raise SIGHUP after this many applied records
};

class FileHost : public Host {
 public:
  FileHost(FileHostOptions opt, std::ostream& out, std::ostream& err);
  // Reads the user record, the levels and the time file (creating it as 0).
  // False with a message when one of them cannot be used.
  bool Load(std::string& error);

  std::string& UserRecord() override { return user_; }
  std::string_view LevelTable() override { return levels_; }
  int LevelCount() override { return static_cast<int>(levels_.size() / kLevelEntrySize); }
  uint16_t NodeNumber() override { return opt_.node; }
  std::string ExtensionDir() override;

  void InstallHandler(int event, std::function<int()> handler) override;
  void RemoveHandler(int event) override;
  void Log(int level, std::string_view format, const FormatArgs& args) override;
  void ShowTextScreen(std::string_view baseName) override;
  void GotoXY(int col, int row) override;
  void SetColor(uint8_t attr) override;
  void Printf(std::string_view format, const FormatArgs& args) override;
  bool AdjustTime(int16_t minutes) override;
  bool UserChanged() override;
  int32_t TimeLeft() override { return timeLeft_; }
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
  std::optional<FileStamp> FindFile(std::string_view path) override;
  bool Lock(std::string_view path) override;
  void Unlock(std::string_view path) override;
  void End() override;

 private:
  struct OpenFile {
    plat::File file;
    bool writing = false;
    int64_t pos = 0;
  };
  // SIGHUP seen: the carrier handler runs once, at the next host call; the
  // stop handler likewise after SIGTERM or SIGINT.
  void PollCarrier();
  bool WriteBack(const std::string& path, const std::string& bytes);

  FileHostOptions opt_;
  std::ostream& out_;
  std::ostream& err_;
  std::string user_, levels_;
  int32_t timeLeft_ = 0;
  std::function<int()> carrierHandler_, stopHandler_;
  bool carrierDelivered_ = false, stopDelivered_ = false;
  bool colored_ = false;
  int appliedRecords_ = 0;
  std::map<int, OpenFile> files_;
  int nextHandle_ = 1;
  std::map<std::string, plat::LockFile> locks_;
};

}  // namespace uop
