#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// Error() of a target that exists but is no regular file (a device, a FIFO,
// a socket): such a thing is never replaced. Outside errno's range.
inline constexpr int kNotRegularFile = -1;

// Writes a file so that, whatever happens, the target holds either its old
// content or the complete new one. Writes go to a temporary file in the
// target's folder; Commit() flushes, syncs and renames it over the target.
// Destroyed without a successful Commit(), the temporary is removed and the
// target is left as it was; so it is when SIGINT or SIGTERM ends the process
// meanwhile (where the program leaves their default action, ending it, in
// place). A commit also removes the temporaries of ours that a writer left
// behind beside the target: this user's regular files named as ours,
// untouched for an hour, or for a minute once the process that wrote them
// is gone.
//
// Symbolic links are followed, also to a target that does not exist yet.
// Only a regular file is replaced, and only one the user could open for
// writing (EACCES otherwise): a rename would replace a read-only file or
// another user's file in a shared folder without asking.
class AtomicFile {
 public:
  // How an existing target's permissions carry over.
  enum class Access {
    Keep,   // the new file gets the old one's permission bits (never set-id or sticky)
    Owner,  // the program's own file: its owner may replace it whatever its
            // mode, and the new one is readable and writable by its owner
  };
  explicit AtomicFile(std::string path, Access access = Access::Keep);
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

  // Whether the target, as it is now, may be replaced; sets the new mode.
  bool MayReplace();

  std::string path_;      // what the rename replaces
  Access access_;
  std::string tempPath_;  // empty once removed or renamed
  int tempSlot_ = -1;     // where a signal's handler finds it to remove it
  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
  std::vector<char> buffer_;
};

// Puts `size` bytes in place as the whole content of `path`, atomically.
// On failure the error carries the errno of the first failure (or is
// ErrorCode::kNotRegularFile with the path), and the target is as it was.
Error WriteFileAtomically(const std::string& path, const void* data, std::size_t size);
