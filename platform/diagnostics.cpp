/*
 * Turns a DOS path into a line that says where it leads on the host and why it failed.
 * DescribePath gives the place, ReadProblem finds a reason by trying to open the file, and
 * PathTrouble joins the two; IoTrouble puts the failed operation in front. An unmapped drive is
 * its own reason, so nothing is added after it.
 */
#include "platform/diagnostics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/env.h"

namespace plat {
namespace {

std::string DriveVariable(char drive) { return std::string("DUV_DRIVE_") + drive; }

bool DriveUnmapped(const DosPath& p) { return !p.host && p.drive && DriveRoot(p.drive).empty(); }

}  // namespace

std::string DescribePath(std::string_view dosPath) {
  const DosPath p = ParseDosPath(dosPath);
  const std::string path(dosPath);
  if (p.host) return path;
  if (p.drive) {
    const std::string root = DriveRoot(p.drive);
    const std::string var = DriveVariable(p.drive);
    if (root.empty()) return path + ": drive " + p.drive + ": is not mapped (" + var + " is not set)";
    return path + " is " + ResolvePath(dosPath) + " (" + var + "=" + GetEnv(var.c_str()) + ")";
  }
  char cwd[4096];
  const std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : "?";
  return path + " is " + ResolvePath(dosPath) + " (from the current directory " + here + ")";
}

std::string ReadProblem(std::string_view dosPath) {
  if (DriveUnmapped(ParseDosPath(dosPath))) return {};
  const std::string host = ResolvePath(dosPath);
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  // A directory opens read-only without an error, so it takes the status call to report it as
  // EISDIR.
  const bool directory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return directory ? std::strerror(EISDIR) : std::string();
}

std::string PathTrouble(std::string_view dosPath, std::string_view reason) {
  std::string text = DescribePath(dosPath);
  // A reason passed in is dropped here too, since the text already names the unset variable.
  if (DriveUnmapped(ParseDosPath(dosPath))) return text;
  const std::string why = reason.empty() ? ReadProblem(dosPath) : std::string(reason);
  if (!why.empty()) text += ": " + why;
  return text;
}

std::string IoTrouble(const IoError& e) { return e.op + " " + PathTrouble(e.file, e.reason); }

void WriteDiagnostic(std::string_view program, std::string_view text) {
  detail::WriteFully(2,
                     std::string(program) + ": " + std::string(text) + "\n");  // else nowhere left to say it
}

}  // namespace plat
