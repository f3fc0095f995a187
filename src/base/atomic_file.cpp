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

// Writing through a symbolic link replaces the file it points to, not the
// link, so a linked settings file stays linked.
std::string ResolveLink(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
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

AtomicFile::AtomicFile(std::string path) : path_(ResolveLink(path)) {
  const auto slash = path_.find_last_of('/');
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  const std::string prefix = path_.substr(0, slash == std::string::npos ? 0 : slash + 1);
  std::random_device seed;
  std::mt19937 random(seed());
  // Created through open() rather than mkstemp() so the umask sets the mode,
  // as it would for any new file.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    std::string candidate = prefix + "." + name + ".tmp-" + suffix;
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
  // Replacing a file keeps its permissions.
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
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

bool AtomicFile::Commit() {
  if (failed_ || fd_ < 0 || !Flush() || ::fsync(fd_) != 0) {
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

int WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFile file(path);
  if (file.Write(data, size) && file.Commit()) return 0;
  return file.Error() != 0 ? file.Error() : EIO;
}
