// DOS path text -> host path: parsing, drive mapping, case-insensitive lookup.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/env.h"

namespace plat {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// DOS drops the dots that end a name: "README." is the file README.
std::string StripTrailingDots(std::string_view part) {
  if (part == "." || part == "..") return std::string(part);
  while (!part.empty() && part.back() == '.') part.remove_suffix(1);
  return std::string(part);
}

std::string RealPathOf(const std::string& p) {
  char buf[PATH_MAX];
  if (realpath(p.c_str(), buf)) return buf;
  return p;
}

std::string HostCwd() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) return buf;
  return "/";
}

// Length of root when path lies at or under it (at a component boundary),
// else 0.
size_t UnderRoot(std::string_view path, const std::string& root) {
  if (root.empty() || path.empty() || path[0] != '/') return 0;
  if (root == "/") return 1;
  if (path.substr(0, root.size()) != root) return 0;
  if (path.size() == root.size() || path[root.size()] == '/') return root.size();
  return 0;
}

struct DriveMatch {
  char drive = 0;
  std::string root;  // the form of the root that matched
};

// The mapped drive whose directory holds hostPath, the longest mapping first.
DriveMatch DriveOfHostPath(std::string_view hostPath) {
  DriveMatch best;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = DriveRoot(d);
    if (root.empty()) continue;
    for (const std::string& form : {root, RealPathOf(root)}) {
      size_t len = UnderRoot(hostPath, form);
      if (len && (best.drive == 0 || len > best.root.size())) {
        best.drive = d;
        best.root = form;
      }
    }
  }
  return best;
}

void AppendPart(std::string& host, const std::string& part) {
  if (host.empty() || host.back() != '/') host += '/';
  host += part;
}

}  // namespace

DosPath ParseDosPath(std::string_view path) {
  DosPath out;
  if (path.empty()) return out;
  if (path[0] == '/') {
    out.host = true;
    out.absolute = true;
  } else if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    out.drive = AsciiUpper(path[0]);
    path.remove_prefix(2);
  }
  if (!path.empty() && IsSep(path[0])) out.absolute = true;
  out.trailingSeparator = !path.empty() && IsSep(path.back());
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSep(path[i])) ++i;
    size_t start = i;
    while (i < path.size() && !IsSep(path[i])) ++i;
    if (i > start) {
      std::string part = StripTrailingDots(path.substr(start, i - start));
      if (!part.empty()) out.parts.push_back(std::move(part));
    }
  }
  return out;
}

std::string DriveRoot(char drive) {
  drive = AsciiUpper(drive);
  if (drive < 'A' || drive > 'Z') return {};
  const char name[] = {'D', 'U', 'V', '_', 'D', 'R', 'I', 'V', 'E', '_', drive, 0};
  return detail::WithoutTrailingSlashes(GetEnv(name));
}

std::string ResolvePath(std::string_view dosPath) {
  if (dosPath.empty()) return {};
  DosPath p = ParseDosPath(dosPath);
  std::string host;   // built up component by component
  std::string floor;  // ".." never climbs above this
  if (p.host) {
    host = floor = "/";
  } else if (p.drive) {
    floor = DriveRoot(p.drive);
    if (floor.empty()) return {};
    host = floor;
    if (!p.absolute) {  // "C:NAME": from the current directory when it is on C:
      std::string cwd = HostCwd();
      DriveMatch m = DriveOfHostPath(cwd);
      if (m.drive == p.drive) {
        host = cwd;
        floor = m.root;
      }
    }
  } else if (p.absolute) {  // "\NAME": root of the current drive
    DriveMatch m = DriveOfHostPath(HostCwd());
    host = floor = m.drive ? m.root : std::string("/");
  } else {  // relative: ".." stops at the root of the current drive too
    host = HostCwd();
    DriveMatch m = DriveOfHostPath(host);
    floor = m.drive ? m.root : std::string("/");
  }

  bool exists = true;  // once a component is missing the rest stay as spelled
  for (const std::string& part : p.parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (host.size() > floor.size()) host = detail::HostParent(host);
      continue;
    }
    std::string found = exists ? detail::FindInDirectory(host, part) : std::string();
    if (found.empty()) exists = false;
    AppendPart(host, found.empty() ? part : found);
  }
  return host;
}

std::string HostToDos(std::string_view hostPath) {
  DriveMatch m = DriveOfHostPath(hostPath);
  if (!m.drive) return std::string(hostPath);
  std::string out{m.drive, ':', '\\'};
  std::string_view rest = hostPath.substr(m.root == "/" ? 1 : m.root.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  for (char c : rest) out += (c == '/') ? '\\' : c;
  return out;
}

std::string GetCurrentDir() { return HostToDos(HostCwd()); }

bool ChangeDir(std::string_view dosPath) {
  std::string host = ResolvePath(dosPath);
  return !host.empty() && chdir(host.c_str()) == 0;
}

namespace {

// "NAME.EXT" as written, when it stays one name inside its directory.
std::optional<std::string> SafeEntryName(std::string_view name, std::string_view ext) {
  auto unsafe = [](std::string_view s) {
    return s == "." || s == ".." || s.find_first_of("\\/:") != std::string_view::npos ||
           s.find('\0') != std::string_view::npos;
  };
  if (name.empty() || unsafe(name) || unsafe(ext)) return std::nullopt;
  std::string file(name);
  if (!ext.empty()) {
    file += '.';
    file += ext;
  }
  // A name of dots alone ("...") would name the directory or its parent.
  std::string asParsed = StripTrailingDots(file);
  if (asParsed.empty() || asParsed == "." || asParsed == "..") return std::nullopt;
  return file;
}

}  // namespace

std::optional<std::string> EntryFileName(std::string_view name, std::string_view ext) {
  std::optional<std::string> file = SafeEntryName(name, ext);
  if (!file) return std::nullopt;
  return StripTrailingDots(*file);
}

std::optional<std::string> JoinEntryPath(std::string_view dosDir, std::string_view name,
                                         std::string_view ext) {
  std::optional<std::string> file = SafeEntryName(name, ext);
  if (!file) return std::nullopt;
  std::string out(dosDir);
  char sep = (!out.empty() && out[0] == '/') ? '/' : '\\';
  if (!out.empty() && !IsSep(out.back()) && out.back() != ':') out += sep;
  return out + *file;
}

}  // namespace plat
