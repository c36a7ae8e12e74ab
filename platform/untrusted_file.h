// Files whose kind and contents come from outside: members an archiver has
// just extracted, and uploaded files. A name found there may be a link to a
// private file, a FIFO that never ends, or a device; these helpers open only
// regular files, never wait on a FIFO, and read a bounded amount.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Removes every entry of the directory whose name equals name ignoring ASCII
// case (files, links, FIFOs; a link goes, not what it names; a directory goes
// with what it holds, its links never followed). False when the directory
// cannot be read or an entry of that name is left.
bool RemoveNameAnyCase(std::string_view dosDir, std::string_view name);

// The same for several names in one read of the directory.
bool RemoveNamesAnyCase(std::string_view dosDir, std::initializer_list<std::string_view> names);

// ReadRegularFileNoFollow, then the entry read is removed: the exact spelling
// and the lower-case one are tried first, the directory is read only when
// the file was written in some other case.
std::optional<std::string> TakeRegularFileNoFollow(std::string_view dosDir, std::string_view name,
                                                   size_t maxBytes);

// The contents of the entry of the directory named name (ignoring ASCII case;
// the exact spelling first) when it is a regular file itself, not a link to
// one; at most maxBytes of it. nullopt when there is none, it is of another
// kind (which is never opened), or it cannot be read.
std::optional<std::string> ReadRegularFileNoFollow(std::string_view dosDir, std::string_view name,
                                                   size_t maxBytes);

// Creates name in the directory as a new file and writes the text: never over
// an existing entry and never through a link. False when that fails.
bool CreateNewFile(std::string_view dosDir, std::string_view name, std::string_view text);

// A regular file read at offsets, for header readers that seek. Opening does
// not wait on a FIFO or device: those, and directories, do not open. Links
// are followed (an area may hold linked files).
class RegularFileReader {
 public:
  RegularFileReader() = default;
  ~RegularFileReader();
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  bool Open(std::string_view dosPath);
  // Up to n bytes from offset; fewer at the end of the file or on an error.
  size_t ReadAt(uint64_t offset, void* buf, size_t n);
  uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace plat
