#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Writes a file so that, whatever happens, the target holds either its old
// content or the complete new one. Writes go to a temporary file in the
// target's folder; Commit() flushes, syncs and renames it over the target.
// Destroyed without a successful Commit(), the temporary is removed and the
// target is left as it was.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False when the temporary could not be created; every later call fails.
  bool IsOpen() const { return fd_ >= 0; }
  // Set once opening, a write, or a commit has failed; stays set.
  bool Failed() const { return failed_; }
  // The errno of the first failure, 0 while none (or after Discard()).
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }

  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

  // Puts the written bytes in place of the target. False leaves the target
  // untouched and the temporary removed.
  bool Commit();
  // Drops what was written; the target stays as it was.
  void Discard();

 private:
  bool Flush();
  void Abandon();
  // Marks the file failed, keeping the first reason.
  void Fail(int error);

  std::string path_;      // what the rename replaces
  std::string tempPath_;  // empty once removed or renamed
  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
  std::vector<char> buffer_;
};

// Puts `size` bytes in place as the whole content of `path`, atomically.
// Returns 0, or the errno of the first failure (the target is then as it was).
int WriteFileAtomically(const std::string& path, const void* data, std::size_t size);
