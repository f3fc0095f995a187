#include "base/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links to the file they name, which need not exist yet:
// writing through a link replaces that file, not the link, so a linked
// settings file stays linked and a dangling link gets its target. Sets
// `error` on a loop or an unreadable link.
std::string ResolveLinks(std::string path, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || n >= PATH_MAX) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return path;
    }
    target.resize(std::size_t(n));
    path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
  }
  error = ELOOP;
  return path;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced does not
// undo a rename that has already happened.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(std::string path, Access access) : access_(access) {
  int linkError = 0;
  path_ = ResolveLinks(std::move(path), linkError);
  if (linkError != 0) {
    Fail(linkError);
    return;
  }
  // A device or a FIFO is refused before anything is made beside it (in
  // /dev, say); Commit() looks at the target again.
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    Fail(kNotRegularFile);
    return;
  }
  const auto slash = path_.find_last_of('/');
  const std::string prefix = path_.substr(0, slash == std::string::npos ? 0 : slash + 1);
  std::random_device seed;
  std::mt19937 random(seed());
  // Created through open() rather than mkstemp() so the umask sets the mode,
  // as it would for any new file.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    // Short and of fixed length: a target name of up to 255 bytes still
    // leaves room for it.
    std::string candidate = prefix + ".orbiloq-" + suffix + ".tmp";
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      tempPath_ = std::move(candidate);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd_ < 0) {
    Fail(errno);
    return;
  }
  buffer_.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (failed_ || fd_ < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  if (buffer_.size() + size > kBufferSize) {
    if (!Flush()) return false;
    // Large writes go straight through rather than being copied twice.
    if (size >= kBufferSize) {
      if (!WriteAll(fd_, bytes, size)) {
        Fail(errno);
        return false;
      }
      return true;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool AtomicFile::Flush() {
  if (failed_ || fd_ < 0) return false;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) Fail(errno);
  buffer_.clear();
  return !failed_;
}

bool AtomicFile::MayReplace() {
  struct stat st;
  if (::lstat(path_.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // a new file: the umask sets its mode
    Fail(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    Fail(kNotRegularFile);
    return false;
  }
  // The permission bits only: set-user-ID, set-group-ID and sticky bits do
  // not pass to a file that is written anew (and may have a new owner).
  mode_t mode = st.st_mode & 0777;
  if (access_ == Access::Owner && st.st_uid == ::geteuid()) {
    mode |= S_IRUSR | S_IWUSR;
  } else {
    // The test the user's own write would pass; no truncation, and a
    // regular file does not block.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
      Fail(EACCES);
      return false;
    }
    if (fd >= 0) ::close(fd);
  }
  // Replacing a file keeps its read, write and execute permissions.
  ::fchmod(fd_, mode);
  return true;
}

bool AtomicFile::Commit() {
  if (failed_ || fd_ < 0 || !MayReplace() || !Flush() || ::fsync(fd_) != 0) {
    Fail(errno);
    Abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    Fail(errno);
    Abandon();
    return false;
  }
  tempPath_.clear();
  SyncFolder(FolderOf(path_));
  return true;
}

void AtomicFile::Discard() {
  failed_ = true;
  Abandon();
}

void AtomicFile::Fail(int error) {
  if (!failed_ && error_ == 0) error_ = error != 0 ? error : EIO;
  failed_ = true;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  buffer_.clear();
}

Error WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFile file(path);
  if (file.Write(data, size) && file.Commit()) return {};
  if (file.Error() == kNotRegularFile) return Error::WithDetail(ErrorCode::kNotRegularFile, path);
  return Error::System(file.Error() != 0 ? file.Error() : EIO);
}
