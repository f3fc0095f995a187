/*
 * Opens a file by its path, checks on the open descriptor that it is a regular file, and reads it
 * into a string under a size limit. ReadRegularFile chains Open and ReadAll. A descriptor belongs
 * to one RegularFile at a time and is closed with it.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

Result<RegularFile> RegularFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Error::System(errno);
  // Owned from here on, so that each refusal below closes the descriptor.
  RegularFile file(fd, 0);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Error::System(errno);
  if (S_ISDIR(st.st_mode)) return Error::System(EISDIR);
  if (!S_ISREG(st.st_mode) || st.st_size < 0) return Error::WithDetail(ErrorCode::kNotRegularFile, path);
  file.size_ = uint64_t(st.st_size);
  return file;
}

// The source is left with -1, which its destructor skips.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::string> RegularFile::ReadAll(uint64_t maxBytes) {
  const Error tooLarge = Error::WithNumber(ErrorCode::kFileTooLarge, int64_t(std::min<uint64_t>(maxBytes, INT64_MAX)));
  // Refused unread when its size already says so.
  if (size_ > maxBytes) return tooLarge;
  std::string text;
  text.reserve(std::size_t(size_));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::System(errno);
    if (n == 0) break;
    // The subtraction cannot wrap, as text.size() never passes maxBytes. With a limit of 10 and 8
    // bytes held, 2 more are taken and 3 are refused.
    if (uint64_t(n) > maxBytes - text.size()) return tooLarge;
    text.append(buf, std::size_t(n));
  }
  return text;
}

Result<std::string> ReadRegularFile(const std::string& path, uint64_t maxBytes) {
  Result<RegularFile> file = RegularFile::Open(path);
  if (!file) return file.GetError();
  return file->ReadAll(maxBytes);
}
