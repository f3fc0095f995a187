#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

// A regular file opened for reading. Opened without blocking, so that a
// pipe or a device in a file's place can never stall the program (a pipe
// without a writer blocks its opener), and refused right after unless it is
// a regular file: a folder with EISDIR, anything else with
// ErrorCode::kNotRegularFile and the path. A missing or unreadable file is
// the system's errno.
class RegularFile {
 public:
  static Result<RegularFile> Open(const std::string& path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  int Fd() const { return fd_; }
  // The size when it was opened.
  uint64_t Size() const { return size_; }

  // The rest of the file, at most `maxBytes`: a larger one is refused with
  // ErrorCode::kFileTooLarge (its limit the number), by its size and by
  // the bytes counted while reading, so a file that grows meanwhile is
  // caught too.
  Result<std::string> ReadAll(uint64_t maxBytes);

 private:
  RegularFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  uint64_t size_ = 0;
};

// The whole of a regular file of at most `maxBytes` bytes, or why not.
Result<std::string> ReadRegularFile(const std::string& path, uint64_t maxBytes);
