// The DOS file layer: every file name the programs build (from FILECFG.PRO,
// DUV.CFG, PROBOARD, or typed by the sysop) is a DOS path and goes through
// here. Nothing above platform/ calls the OS for files directly.
//
// Mapping: "X:" is the host directory named by DUV_DRIVE_X; a path that
// starts with "/" is a host path used as it is; "\" and "/" both separate;
// a leading "\" is the root of the current drive; relative paths are relative
// to the current directory. Names are found ignoring ASCII case (exact
// spelling first, else the first case-insensitive match in byte order); new
// files get the name as spelled. A name ending in "." has no extension.
// Directory listings are cached, so a lookup in an unchanged directory costs
// one stat per path component; changes made through this layer, and by other
// programs (seen by the directory's mtime), show at once.
#pragma once

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// An I/O failure where DOS would have ended the program with a run-time error.
// The top level restores the terminal and prints "Error : " + what().
struct IoError : std::runtime_error {
  std::string op, file, reason;
  IoError(std::string op_, std::string file_, std::string reason_);
};

// ---- Stage 1: pure parsing, no file system access -------------------------
struct DosPath {
  char drive = 0;                  // 'A'..'Z' upper-cased, 0 when none was given
  bool host = false;               // started with "/": a host path, used as it is
  bool absolute = false;           // rooted ("\..." or "X:\..." or host)
  std::vector<std::string> parts;  // components, "." and ".." kept as given,
                                   // dots that end a name dropped ("README.")
  bool trailingSeparator = false;  // the text ends in "\" or "/"
};
// Empty components ("A\\B") are skipped; "C:NAME" is relative (to the current
// directory when that lies on C:, else to the root of C:).
DosPath ParseDosPath(std::string_view path);

// ---- Stage 2: resolution against the disk -----------------------------------
// Host directory of a drive letter, empty when DUV_DRIVE_X is not set.
std::string DriveRoot(char drive);
// Host path for a DOS path. Existing components are matched ignoring case;
// missing ones are kept as spelled; ".." stops at the drive's root. Empty when
// the drive is not mapped.
std::string ResolvePath(std::string_view dosPath);
// The DOS form of a host path: "X:\..." when it lies under a mapped drive,
// otherwise the host path itself.
std::string HostToDos(std::string_view hostPath);

// Current directory (as a DOS path, see HostToDos) and changing it.
std::string GetCurrentDir();
bool ChangeDir(std::string_view dosPath);

// ---- Queries -----------------------------------------------------------------
bool PathExists(std::string_view dosPath);  // file or directory
bool IsRegularFile(std::string_view dosPath);
bool IsDirectory(std::string_view dosPath);
bool CanOpenForRead(std::string_view dosPath);  // regular file, readable
std::optional<int64_t> FileSize(std::string_view dosPath);

// What one status call tells of a file (symlinks followed).
struct FileStatus {
  bool regular = false;
  bool directory = false;
  bool readOnly = false;  // DOS's attribute: no write permission bits at all
  int64_t size = 0;
  uint32_t dosTime = 0;  // packed, see PackDosDateTime
  uint64_t device = 0, inode = 0;
};
// One path resolution and one status call; nullopt when nothing is there.
std::optional<FileStatus> StatFile(std::string_view dosPath);

// ---- Open directories ---------------------------------------------------------
// A directory resolved once and held open, for a command over many files in
// it: each file is then looked up relative to the descriptor, with one status
// call (none when the directory's listing shows no such name), instead of
// resolving its whole path again. Names are found ignoring case as in a path.
// The listing is the shared directory cache, checked against the directory's
// times taken at Open or Refresh.
class DirHandle {
 public:
  DirHandle() = default;
  ~DirHandle();
  DirHandle(DirHandle&& o) noexcept;
  DirHandle& operator=(DirHandle&& o) noexcept;
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;

  // False when the directory is not there (or the drive not mapped).
  bool Open(std::string_view dosDir);
  // The same for a host path that ResolvePath gave already (not resolved again).
  bool OpenResolved(const std::string& hostDir);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::string& Host() const { return host_; }
  uint64_t Device() const { return dev_; }
  uint64_t Inode() const { return ino_; }
  // The directory's times again, so that changes made since by others show.
  void Refresh();
  // The spelling on the disk of the entry called name (one component; names
  // with separators, "." and ".." are never found); empty when there is none.
  std::string Find(std::string_view name);
  // The status of that entry; nullopt when there is none.
  std::optional<FileStatus> Stat(std::string_view name);
  // Same, with the spelling found on the disk.
  std::optional<FileStatus> Stat(std::string_view name, std::string& onDisk);
  // DOS's erase of the entry called name, relative to the descriptor: never
  // a directory, refused for a read-only file (as EraseFile); a symlink goes
  // itself. ENOENT when there is no such entry, else 0 or the errno.
  int Erase(std::string_view name);
  // The file's packed DOS date-time set (as SetFileDosTime: a symlink's own,
  // never what it points to); false on failure.
  bool SetDosTime(std::string_view name, uint32_t packed);
  // Names may be added and removed here (asked once per handle).
  bool Writable();
  // What killed runs left here has been swept (SweepStaleTemporaries).
  bool swept = false;
  // The listing cache learns that this directory changed (after a batch of
  // changes made through the descriptor).
  void Changed();

 private:
  // The spelling on the disk of name, empty when there is none; st gets its
  // status (fstatat with flags) when the lookup takes it.
  std::string Lookup(std::string_view name, int flags, void* st);
  int fd_ = -1;
  int writable_ = -1;  // -1: not asked yet
  std::string host_;
  uint64_t dev_ = 0, ino_ = 0;
  struct Times {
    int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  } times_;
};

// Packed DOS date-time: date in the high word (bits 15-9 year-1980, 8-5 month,
// 4-0 day), time in the low word (15-11 hour, 10-5 minute, 4-0 second/2).
uint32_t PackDosDateTime(std::time_t t);  // local time
std::time_t UnpackDosDateTime(uint32_t packed);
std::optional<uint32_t> GetFileDosTime(std::string_view dosPath);
// A symbolic link gets its own time; what it points to is never touched.
bool SetFileDosTime(std::string_view dosPath, uint32_t packed);

// Free bytes on the drive holding the path (or of a drive "X:"); -1 when the
// drive is not mapped or the file system cannot be asked. A path that does not
// exist yet is measured at its nearest existing parent.
int64_t FreeSpace(std::string_view dosPathOrDrive);
// A mapped drive on iso9660/udf, or a letter listed in DUV_CDROM_DRIVES.
bool IsCDROMDrive(char drive);

// ---- Changes -------------------------------------------------------------------
bool MakeDir(std::string_view dosPath);  // one level, like DOS MKDIR
// Fails when the target exists, as DOS does (a new spelling of the same name
// is allowed and changes the case on the disk).
bool RenamePath(std::string_view from, std::string_view to);
// Renames over an existing file in one step (a reader sees the old file or the
// new one, never neither), then makes the rename durable. Not for directories.
bool ReplacePath(std::string_view from, std::string_view to);
bool DeletePath(std::string_view dosPath);  // a file; never a directory, as DOS
// DOS's erase: also refused for a read-only file (no write permission).
bool EraseFile(std::string_view dosPath);
bool RemoveDir(std::string_view dosPath);  // an empty directory, like DOS RMDIR

// Both paths name one file or directory on the disk (device and inode after
// resolving: other spellings, symlinks, bind mounts, two drives on one
// directory); false when either is missing.
bool SameFile(std::string_view a, std::string_view b);

// Moves a file so that it exists at every moment: a rename on one file system;
// across file systems a copy to a temporary beside the target (size checked,
// date and mode kept, synced), renamed into place, and only then the source
// erased. A target that exists is replaced only when replace is set, and only
// by that rename; it is put back if the source then cannot be erased. A
// read-only source, or one whose directory cannot be written, is refused
// before anything is copied. Throws IoError; on failure source and target are
// as they were.
void MoveFileSafely(std::string_view source, std::string_view target, bool replace);

// Moves that share their syncs, for many files at once: Move puts each file
// in place at once (checks as MoveFileSafely; a throw changes nothing), but
// a source on another file system is erased only by Finish, after one sync
// per target file system. Abort (or destroying an unfinished mover) takes
// every move back: renames undone, copies removed, old targets restored.
class FileMover {
 public:
  FileMover() = default;
  ~FileMover();
  FileMover(const FileMover&) = delete;
  FileMover& operator=(const FileMover&) = delete;
  void Move(std::string_view source, std::string_view target, bool replace);
  // The same for name (as on the disk) of a directory held open into another
  // held open as toName, checked on the statuses the caller has just taken
  // with DirHandle::Stat (target: what is at toName now, if anything): no
  // path is resolved, so a bulk command pays about one status call per file
  // and side. The first move into a directory sweeps what killed runs left.
  void Move(DirHandle& from, const std::string& name, const FileStatus& source, DirHandle& to,
            const std::string& toName, const std::optional<FileStatus>& target, bool replace);
  struct Failure {
    std::string source;
    IoError error;
  };
  // Sources that could not be erased have their move taken back.
  std::vector<Failure> Finish();
  void Abort();
  size_t Count() const { return moves_.size(); }
  // The source of the latest move, as Failure names it.
  const std::string& LastSource() const { return moves_.back().dosSource; }

 private:
  struct Pending {
    std::string src, dst, kept, dosSource;
    bool renamed = false;     // one file system: nothing left to erase
    bool viaHandles = false;  // the cached listings are dropped once, at the end
  };
  static void Undo(const Pending& m);
  std::vector<Pending> moves_;
};

// Copies a file as MoveFileSafely does across file systems: a temporary beside
// the target renamed into place, so a full disk leaves an old target whole.
// The copy gets the source's date. Throws IoError.
void CopyFileSafely(std::string_view source, std::string_view target, bool replace);

// CopyFileSafely between directories held open, on statuses the caller has
// just taken, as FileMover's Move of the same arguments.
void CopyFileIn(DirHandle& from, const std::string& name, const FileStatus& source, DirHandle& to,
                const std::string& toName, const std::optional<FileStatus>& target, bool replace);

// Removes what killed runs left in the directory: hidden temporaries of
// copies and saves (".NAME.tmpXXXXXX") and kept old targets of moves
// (".NAME.oldXXXXXX"), older than this run and held by no live writer. One
// directory read.
void SweepStaleTemporaries(DirHandle& dir);

// A plain file that may be written: not read-only (DOS's attribute: no write
// permission at all) and writable for this process.
bool CanWriteFile(std::string_view dosPath);

// Writes bytes into an existing file from offset from (its size when from is
// negative or beyond it: a plain append), cutting what was after them. Only
// bytes at the end change; on failure the old contents and length are put
// back. Synced before it returns. A read-only file is refused. Throws IoError.
void AppendBytes(std::string_view dosPath, int64_t from, std::string_view bytes);

// ---- Directory search ------------------------------------------------------------
struct DirEntry {
  std::string name;      // as DOS shows it: upper-cased 8.3
  std::string hostName;  // the name on the disk
  int64_t size = 0;
  uint32_t dosTime = 0;
};
// Safe to call from several threads at once (so is every lookup of a path).
// Regular files only, no hidden ("." first) names, only valid 8.3 names,
// upper-cased, in directory order, matching the DOS wildcard (upper-cased).
// The wildcard works as DOS's does on the 8+3 fields: "*" fills the rest of
// its field with "?", "?" also matches the blank padding; so "*.*" matches
// all, "*.ZIP" only .ZIP files, and "*" (no dot) only names without extension.
std::vector<DirEntry> FindFiles(std::string_view dosDir, std::string_view pattern = "*.*");
// The names on the disk of the regular files of the directory that DOS
// cannot hold ("a long name.txt", "x.tar.gz"): FindFiles never shows them.
// No hidden ("." first) names; in directory order.
std::vector<std::string> FindNonDosFiles(std::string_view dosDir);

// The same search in two steps, for a directory whose file statuses several
// threads take at once (each status may be a round trip to a file server):
// Open reads the matching names, Stat gives the status of one of them.
class DirSearch {
 public:
  DirSearch() = default;
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  // Reads the names of the directory that FindFiles would consider, in
  // directory order; false (and no names) when it cannot be read.
  bool Open(std::string_view dosDir, std::string_view pattern = "*.*");
  size_t Count() const { return names_.size(); }
  // Name i as FindFiles gives it, with one status call relative to the open
  // directory; false when it is no longer there or no regular file. Threads
  // may take different names at once; it allocates nothing.
  bool Stat(size_t i, DirEntry& out) const;
  // The directory and the names let go.
  void Close();

 private:
  int fd_ = -1;
  std::string host_;
  std::vector<std::string> names_;
};

// "NAME.EXT" with 1-8 name and 0-3 extension characters that DOS allows in
// names (no blanks, separators, wildcards, drive colon; one dot at most, not
// the last character). Case does not count.
bool IsValidDosName(std::string_view name);
// A character DOS allows in a file name (code page 437 bytes above 127 too).
bool IsDosNameChar(unsigned char c);

// Path of an entry's file in a directory; nullopt when the name or extension
// holds a separator (or ":") or is "." or "..", or the name is dots alone, so a
// crafted FILES.BBS line can never reach outside its area's directory. The
// extension may be empty.
std::optional<std::string> JoinEntryPath(std::string_view dosDir, std::string_view name,
                                         std::string_view ext);

// The file name of an entry as one component of its directory ("NAME.EXT",
// "NAME" without extension, the dots that end a name dropped); nullopt for
// the names JoinEntryPath refuses.
std::optional<std::string> EntryFileName(std::string_view name, std::string_view ext);

// ---- Files ----------------------------------------------------------------------
// RAII file. Opens never throw; the I/O calls throw IoError on failure.
// Read and ReadWrite need an existing file; Create makes the file (not its
// directory) or truncates it; OpenOrCreate reads and writes, making the file
// when it is missing and never truncating it; Append needs an existing file,
// as in DOS, and every write goes to its end. Directories never open.
class File {
 public:
  enum class Mode { Read, ReadWrite, Create /*truncate*/, OpenOrCreate, Append };
  File() = default;
  ~File();
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Never blocks (a FIFO or a device does not hang the open); Read and
  // ReadWrite refuse anything but a regular file. OpenError() says why an
  // open failed: an errno value, or kNotRegularFile.
  bool Open(std::string_view dosPath, Mode mode);
  int OpenError() const { return openError_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  size_t Read(void* buf, size_t n);       // short count at end of file
  void Write(const void* buf, size_t n);  // throws on short write
  void Write(std::string_view s) { Write(s.data(), s.size()); }
  void Seek(int64_t pos);
  int64_t Size() const;
  void Sync();  // written data reaches the disk; throws IoError
  const std::string& Path() const { return dosPath_; }

 private:
  friend class AtomicFile;
  friend class StagedDirectory;
  int fd_ = -1;
  int openError_ = 0;
  std::string dosPath_;
};

// File::OpenError() of a path that exists but is a FIFO, a device, a socket.
inline constexpr int kNotRegularFile = -1;
// The reason text of an OpenError() value ("not a regular file", strerror).
std::string OpenErrorText(int openError);

// Whole file into memory; nullopt when it cannot be opened.
std::optional<std::string> ReadWholeFile(std::string_view dosPath);

// DOS text: lines end in CR LF or LF, a Ctrl-Z (26) ends the file. Lines longer
// than maxLine are cut (the DOS run time keeps the first 255 characters).
// Every reader of DOS text in memory takes its lines from here.
class DosTextLines {
 public:
  explicit DosTextLines(std::string_view bytes, size_t maxLine = 255);
  // The next line (a view into the bytes); false after the last one.
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;
  size_t maxLine_;
};
std::vector<std::string> SplitDosText(std::string_view bytes, size_t maxLine = 255);
std::optional<std::vector<std::string>> ReadDosTextFile(std::string_view dosPath, size_t maxLine = 255);

// A file that replaces another safely. Where the file system allows it the
// data goes to an unnamed temporary (O_TMPFILE) that gets a name only at the
// commit, so a run killed even by SIGKILL leaves nothing behind; elsewhere to
// a hidden temporary in the same directory (".NAME.tmpXXXXXX") that SIGINT,
// SIGTERM and SIGHUP remove. Begin removes the temporaries of the same target
// that a killed run left (older than this run, not held by a live writer).
// Commit flushes, syncs and renames over the target, keeping the old file's
// permission bits (a new file gets 0644). Destroyed without Commit, the
// temporary is removed. A target that is a symlink replaces the file it
// names; an existing target that is not a regular file is refused.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  void Begin(std::string_view dosPath);  // throws IoError
  // Begin for an output that may go to a device, as the DOS board wrote lists
  // to PRN: a target that is a FIFO or a character device (or /dev/stdout,
  // /dev/stderr, /dev/fd/N) is written in place, streamed, never replaced;
  // every other target as Begin. The open never blocks (a FIFO without a
  // reader fails). Throws IoError.
  void BeginOrStream(std::string_view dosPath);
  // Buffered; throws IoError, and the temporary is then gone.
  void Write(std::string_view s);
  void WriteLine(std::string_view s);  // s + CR LF
  // The packed DOS date-time the file gets instead of the time of the commit.
  void SetDosTime(uint32_t packed);
  // The data complete on the disk under a hidden name, the target not yet
  // touched; throws IoError (the temporary is then gone). Commit does it when
  // it has not been done.
  void Finish();
  void Commit();  // throws IoError; old file intact on failure
  void Abort();
  bool Active() const;

 private:
  void Publish();
  std::string target_, temp_, dir_;
  std::string buf_;
  File file_;
  bool finished_ = false;
  bool stream_ = false;  // writing into a device in place (BeginOrStream)
  int slot_ = -1;        // entry in the list the signal handler removes
  std::optional<uint32_t> dosTime_;
};

// Replaces every target only when every file is complete: all are finished
// first, then renamed in order. On a failure none is renamed, every temporary
// is removed, and the IoError is thrown.
void CommitTogether(std::initializer_list<AtomicFile*> files);
void CommitTogether(const std::vector<AtomicFile*>& files);

// ---- Test seam ------------------------------------------------------------------------
// Fault injection: the hook is asked before each write, fsync, link and rename
// of File and AtomicFile and of the copies of moves, before an unnamed
// temporary is made and before a moved file's source is erased; an errno it
// returns makes that call fail with that error (0: go on).
enum class FsStep { Write, Sync, Link, Rename, TmpFile, Unlink };
using FsFaultHook = int (*)(FsStep step);
void SetFsFaultHook(FsFaultHook hook);

// Asked before each file status of a directory search (FindFiles), with the
// host directory searched; may be called from several threads at once. Stands
// for a slow disk or a network mount in benchmarks, orders scans in tests.
using FileStatusHook = void (*)(std::string_view hostDir);
void SetFileStatusHook(FileStatusHook hook);

}  // namespace plat
