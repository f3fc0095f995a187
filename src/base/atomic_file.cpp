#include "base/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Temporaries are named ".orbiloq-<pid>-<8 hex digits>.tmp"; older builds
// wrote ".orbiloq-<8 hex digits>.tmp".
constexpr std::string_view kTempPrefix = ".orbiloq-";
constexpr std::string_view kTempSuffix = ".tmp";
// A temporary of ours untouched this long is left over from a writer that
// ended without removing it; one whose writer is gone, after this grace
// (its writer may be on another machine that shares the folder).
constexpr double kStaleSeconds = 3600;
constexpr double kWriterGoneSeconds = 60;

// The temporaries being written, for a signal's handler to remove: a slot
// is claimed by its writer, holds the path once written, and is taken back
// by the writer or, once and for good, by the handler.
enum SlotState : int { kFree, kClaimed, kWritten, kRemoving };
struct TempSlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");
constexpr int kTempSlots = 16;
TempSlot tempSlots[kTempSlots];

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM};
// What each signal did before the handler took it; written before the
// handler is installed.
struct sigaction defaultActions[2];
std::mutex installing;

// The slot that now holds `path`, or -1 when it is too long or every slot
// is taken (the temporary is then left to the stale cleanup).
int RegisterTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int expected = kFree;
    if (tempSlots[i].state.compare_exchange_strong(expected, kClaimed)) {
      std::memcpy(tempSlots[i].path, path.c_str(), path.size() + 1);
      tempSlots[i].state.store(kWritten);
      return i;
    }
  }
  return -1;
}

void ReleaseTemporary(int slot) {
  if (slot < 0) return;
  int expected = kWritten;
  // Taken by a signal's handler, the slot stays its: the process is ending.
  tempSlots[slot].state.compare_exchange_strong(expected, kFree);
}

// Async-signal-safe: removes what is being written, then lets the signal
// take its default course, which ends the process.
void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  for (TempSlot& slot : tempSlots) {
    int expected = kWritten;
    if (slot.state.compare_exchange_strong(expected, kRemoving)) ::unlink(slot.path);
  }
  ::sigaction(signal, &defaultActions[signal == kCleanedSignals[0] ? 0 : 1], nullptr);
  // Delivered once the handler returns, the signal blocked until then.
  ::raise(signal);
  errno = savedErrno;
}

// Takes SIGINT and SIGTERM where they would end the process at once (their
// default action), so that an interrupted write leaves no temporary; a
// signal the program ignores or handles itself is left alone.
void RemoveTemporariesOnSignals() {
  const std::lock_guard<std::mutex> lock(installing);
  for (int i = 0; i < 2; ++i) {
    struct sigaction current {};
    if (::sigaction(kCleanedSignals[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
    defaultActions[i] = current;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kCleanedSignals[i], &action, nullptr);
  }
}

// Whether `name` is exactly a temporary's name of ours; *pid is its
// writer's process id, 0 for a name without one.
bool IsTemporaryName(std::string_view name, long* pid) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  *pid = 0;
  const size_t dash = name.find('-');
  if (dash != std::string_view::npos) {
    const std::string_view digits = name.substr(0, dash);
    if (digits.empty() || digits.size() > 10 || digits[0] == '0') return false;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      *pid = *pid * 10 + (c - '0');
    }
    name.remove_prefix(dash + 1);
  }
  if (name.size() != 8) return false;
  for (const char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the temporaries of ours in `folder` that a writer left behind:
// regular files of this user under our exact naming, untouched for
// kStaleSeconds, or for kWriterGoneSeconds when the process named in them
// is gone. This process's own are never touched.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const time_t now = ::time(nullptr);
  const long self = long(::getpid());
  while (const dirent* entry = ::readdir(dir)) {
    long pid = 0;
    if (!IsTemporaryName(entry->d_name, &pid) || pid == self) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const double age = std::difftime(now, st.st_mtime);
    const bool writerGone = pid > 0 && pid <= INT_MAX && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    if (age > kStaleSeconds || (writerGone && age > kWriterGoneSeconds)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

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
  RemoveTemporariesOnSignals();
  std::random_device seed;
  std::mt19937 random(seed());
  // Created through open() rather than mkstemp() so the umask sets the mode,
  // as it would for any new file.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char name[48];
    // Short: a target name of up to 255 bytes still leaves room for it.
    std::snprintf(name, sizeof name, "%.*s%ld-%08x%.*s", int(kTempPrefix.size()), kTempPrefix.data(),
                  long(::getpid()), unsigned(random()), int(kTempSuffix.size()), kTempSuffix.data());
    std::string candidate = prefix + name;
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
  tempSlot_ = RegisterTemporary(tempPath_);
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
  ReleaseTemporary(tempSlot_);
  tempSlot_ = -1;
  SyncFolder(FolderOf(path_));
  RemoveStaleTemporaries(FolderOf(path_));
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
  ReleaseTemporary(tempSlot_);
  tempSlot_ = -1;
  buffer_.clear();
}

Error WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFile file(path);
  if (file.Write(data, size) && file.Commit()) return {};
  if (file.Error() == kNotRegularFile) return Error::WithDetail(ErrorCode::kNotRegularFile, path);
  return Error::System(file.Error() != 0 ? file.Error() : EIO);
}
