/*
 * Mounts a tmpfs in the constructor and detaches it in the destructor, which acts only when the
 * mount succeeded.
 */
#include "tests/support/small_tmpfs.h"

#include <sys/mount.h>
#include <unistd.h>

SmallTmpfs::SmallTmpfs(const std::filesystem::path& where, const std::string& size) : where_(where) {
  std::filesystem::create_directories(where_);
  mounted_ = geteuid() == 0 && ::mount("tmpfs", where_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
  // MNT_DETACH takes the mount out of the tree at once, even while files in it are open.
  if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
}
