// Pieces the dosfs*.cpp files share; not for code above platform/.
#pragma once

#include <string>
#include <string_view>

namespace plat::detail {

// Name of an entry in hostDir that equals name ignoring ASCII case: the exact
// spelling when present, else the first match in byte order; empty when none
// (or hostDir cannot be listed). Served from the directory cache.
std::string FindInDirectory(const std::string& hostDir, std::string_view name);

// Forget the cached listing of hostDir; every change made through this layer
// calls it for the directory it touched.
void InvalidateDirectory(const std::string& hostDir);
// Same for the directory that holds hostPath.
void InvalidateParentOf(const std::string& hostPath);

// Parent directory of a host path ("/a/b" -> "/a", "/a" -> "/").
std::string HostParent(const std::string& hostPath);
// The host path without the slashes that end it ("/a/b//" -> "/a/b"); "/" stays.
std::string WithoutTrailingSlashes(std::string hostPath);
// rename(2) that never replaces an existing name, not even in a race:
// RENAME_NOREPLACE, else a hard link and an unlink. 0, or -1 with errno.
int RenameNoReplace(const char* from, const char* to);

// strerror text of an errno value.
std::string ErrnoText(int err);

}  // namespace plat::detail
