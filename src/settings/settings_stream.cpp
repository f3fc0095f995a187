/*
 * Gives the settings serializers one byte stream over three kinds of storage: a memory buffer, a
 * file read through a window, and a file written to be committed later. The Transfer methods turn
 * numbers into little-endian bytes and go through Put or Get by mode; these check the error flag
 * and the remaining length before they call the backing. Failures gather in Fail, which sets the
 * flag and, in throwing reading mode, raises. A file being written needs Commit as its last step
 * to take its place.
 */
#include "settings/settings_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include <unistd.h>

#include "base/atomic_file.h"
#include "base/regular_file.h"

// Storage behind a stream, with one position shared by reads and writes. Errors are returned as
// false and left to the stream to record. The defaults suit backings that have no bytes to hand
// out and nothing to commit.
class SettingsStream::Backing {
 public:
  virtual ~Backing() = default;
  virtual uint64_t Position() const = 0;
  virtual uint64_t Size() const = 0;
  virtual bool Seek(uint64_t pos) = 0;
  virtual bool Write(const void* data, std::size_t size) = 0;
  // The caller has checked that size bytes remain.
  virtual bool Read(void* data, std::size_t size) = 0;
  virtual std::string Bytes() const { return {}; }
  virtual bool Commit() { return true; }
};

namespace {

class MemoryBacking final : public SettingsStream::Backing {
 public:
  explicit MemoryBacking(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Position() const override { return pos_; }
  uint64_t Size() const override { return bytes_.size(); }
  bool Seek(uint64_t pos) override {
    // Clamping keeps pos_ within the buffer, which the size arithmetic in Write and the copy in
    // Read depend on.
    pos_ = std::min<uint64_t>(pos, bytes_.size());
    return true;
  }
  bool Write(const void* data, std::size_t size) override {
    if (size == 0) return true;
    // Grows only when the write passes the end. With 10 bytes held and pos_ at 8, writing 4
    // resizes to 12; writing 1 overwrites in place and keeps the tail.
    if (pos_ + size > bytes_.size()) bytes_.resize(pos_ + size);
    std::memcpy(bytes_.data() + pos_, data, size);
    pos_ += size;
    return true;
  }
  bool Read(void* data, std::size_t size) override {
    if (size == 0) return true;
    std::memcpy(data, bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  std::string Bytes() const override { return bytes_; }

 private:
  std::string bytes_;
  uint64_t pos_ = 0;
};

// Reads through a small window of the file, so a file of any size costs no
// more memory than the window and never more than the file itself.
class FileInBacking final : public SettingsStream::Backing {
 public:
  explicit FileInBacking(RegularFile file) : file_(std::move(file)), size_(file_.Size()) {}
  uint64_t Position() const override { return pos_; }
  uint64_t Size() const override { return size_; }
  bool Seek(uint64_t pos) override {
    pos_ = std::min(pos, size_);
    return true;
  }
  bool Write(const void*, std::size_t) override { return false; }
  // Copies in pieces, refilling the window whenever pos_ lies outside it. A read of 8 bytes at
  // position 65532 with the window starting at 0 takes 4 bytes, refills at 65536 and takes the
  // other 4.
  bool Read(void* data, std::size_t size) override {
    char* out = static_cast<char*>(data);
    while (size > 0) {
      if (pos_ < windowStart_ || pos_ >= windowStart_ + window_.size()) {
        if (!Fill()) return false;
      }
      const std::size_t offset = std::size_t(pos_ - windowStart_);
      const std::size_t n = std::min(size, window_.size() - offset);
      std::memcpy(out, window_.data() + offset, n);
      out += n;
      size -= n;
      pos_ += n;
    }
    return true;
  }

 private:
  static constexpr uint64_t kWindow = 64 * 1024;

  // A file that shrank since it was opened reads short, which fails.
  bool Fill() {
    // The stream has checked that bytes remain, so pos_ is below size_ here and the window is not
    // empty.
    window_.resize(std::size_t(std::min(kWindow, size_ - pos_)));
    windowStart_ = pos_;
    std::size_t got = 0;
    while (got < window_.size()) {
      const ssize_t n = ::pread(file_.Fd(), window_.data() + got, window_.size() - got, off_t(pos_ + got));
      // A signal can interrupt pread before any data arrives; that is no failure, so the call is
      // repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += std::size_t(n);
    }
    // Trimmed to what arrived, so Read does not hand out filler bytes. A partial window still
    // counts as success, and Read asks again at the next position.
    window_.resize(got);
    return got > 0;
  }

  RegularFile file_;
  uint64_t size_;
  uint64_t pos_ = 0;
  std::vector<char> window_;
  uint64_t windowStart_ = 0;
};

class FileOutBacking final : public SettingsStream::Backing {
 public:
  // The settings file is the program's own: a mode its owner left it in
  // (000, say) does not stop it from being stored, readable again.
  explicit FileOutBacking(const std::string& path) : file_(path, AtomicFile::Access::Owner) {}
  bool IsOpen() const { return file_.IsOpen(); }
  uint64_t Position() const override { return pos_; }
  uint64_t Size() const override { return pos_; }
  // Output is sequential: only a seek to the current position succeeds.
  bool Seek(uint64_t pos) override { return pos == pos_; }
  bool Write(const void* data, std::size_t size) override {
    pos_ += size;
    return file_.Write(data, size);
  }
  bool Read(void*, std::size_t) override { return false; }
  bool Commit() override { return file_.Commit(); }

 private:
  AtomicFile file_;
  uint64_t pos_ = 0;
};

}  // namespace

SettingsStream::SettingsStream() : SettingsStream(std::make_unique<MemoryBacking>(std::string()), Mode::Writing) {}

SettingsStream::SettingsStream(std::unique_ptr<Backing> backing, Mode mode)
    : backing_(std::move(backing)), mode_(mode) {}

// The moves and the destructor are defaulted here, where Backing is a complete type, because
// unique_ptr needs that to delete it.
SettingsStream::SettingsStream(SettingsStream&&) noexcept = default;
SettingsStream& SettingsStream::operator=(SettingsStream&&) noexcept = default;
SettingsStream::~SettingsStream() = default;

SettingsStream SettingsStream::FromBytes(std::string bytes) {
  return SettingsStream(std::make_unique<MemoryBacking>(std::move(bytes)), Mode::Reading);
}

std::optional<SettingsStream> SettingsStream::OpenFileIn(const std::string& path) {
  // Read through a window, never whole: a file of any size may stand here.
  Result<RegularFile> file = RegularFile::Open(path);
  if (!file) return std::nullopt;
  return SettingsStream(std::make_unique<FileInBacking>(std::move(*file)), Mode::Reading);
}

std::optional<SettingsStream> SettingsStream::OpenFileOut(const std::string& path) {
  auto backing = std::make_unique<FileOutBacking>(path);
  if (!backing->IsOpen()) return std::nullopt;
  return SettingsStream(std::move(backing), Mode::Writing);
}

void SettingsStream::SetWriting() { mode_ = Mode::Writing; }
void SettingsStream::SetReading() { mode_ = Mode::Reading; }
void SettingsStream::SetThrowingReading() { mode_ = Mode::ThrowingReading; }

void SettingsStream::Fail(const char* why) {
  // Set before the throw, so the stream is already marked failed when a caller catches the error.
  error_ = true;
  if (mode_ == Mode::ThrowingReading) throw LoadingError(why);
}

uint64_t SettingsStream::Position() const { return backing_->Position(); }
uint64_t SettingsStream::Size() const { return backing_->Size(); }
// Never wraps: a length checked against it must not pass for lack of data.
uint64_t SettingsStream::Remaining() const {
  const uint64_t size = Size(), pos = Position();
  return pos < size ? size - pos : 0;
}

void SettingsStream::Seek(uint64_t pos) {
  if (!backing_->Seek(pos)) Fail("stream cannot seek");
}

std::string SettingsStream::Bytes() const { return backing_->Bytes(); }

bool SettingsStream::Commit() {
  // A stream that failed at any point is not committed, so a partly written file does not replace
  // its target.
  if (error_) return false;
  if (!backing_->Commit()) error_ = true;
  return !error_;
}

bool SettingsStream::Put(const void* data, std::size_t size) {
  if (error_) return false;
  if (!backing_->Write(data, size)) Fail("write failed");
  return !error_;
}

bool SettingsStream::Get(void* data, std::size_t size) {
  // The buffer is zeroed so callers can decode it without checking the result. Fail runs again so
  // that throwing reading mode raises on this read too.
  if (error_) {
    std::memset(data, 0, size);
    Fail("read after a failure");
    return false;
  }
  // The length test must come first: the backings copy without checking it themselves. A backing
  // may also stop halfway, so the whole buffer is cleared, not just the rest.
  if (size > Remaining() || !backing_->Read(data, size)) {
    std::memset(data, 0, size);
    Fail("unexpected end of data");
    return false;
  }
  return true;
}

bool SettingsStream::GetString(std::string& out, uint64_t size) {
  out.clear();
  if (error_) {
    Fail("read after a failure");
    return false;
  }
  // Tested before the resize, so a damaged length cannot cause an allocation larger than the data
  // left.
  if (size > Remaining()) {
    Fail("string longer than the rest of the data");
    return false;
  }
  try {
    out.resize(std::size_t(size));
  } catch (const std::bad_alloc&) {
    Fail("string too large for memory");
    return false;
  }
  if (!Get(out.data(), out.size())) {
    out.clear();
    return false;
  }
  return true;
}

void SettingsStream::TransferLittleEndian(uint8_t* bytes, std::size_t size) {
  if (IsWriting())
    Put(bytes, size);
  else
    Get(bytes, size);
}

void SettingsStream::TransferByte(uint8_t& v) { TransferLittleEndian(&v, 1); }

void SettingsStream::TransferUint32(uint32_t& v) {
  uint8_t b[4];
  // The lowest byte goes first on any host: 0x01020304 becomes 04 03 02 01. When reading, these
  // bytes are overwritten by Get.
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
  TransferLittleEndian(b, 4);
  // After a failed read the bytes are zero, so v becomes 0 and does not keep its old value.
  if (IsReading()) v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void SettingsStream::TransferInt32(int32_t& v) {
  // Goes through the unsigned type so that the shifts work on plain bits, also for negative
  // numbers.
  uint32_t u = uint32_t(v);
  TransferUint32(u);
  v = int32_t(u);
}

void SettingsStream::TransferInt64(int64_t& v) {
  uint64_t u = uint64_t(v);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(u >> (8 * i));
  TransferLittleEndian(b, 8);
  if (IsReading()) {
    u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t(b[i]) << (8 * i);
    v = int64_t(u);
  }
}

void SettingsStream::TransferDouble(double& v) {
  static_assert(sizeof(double) == sizeof(int64_t));
  // Copies the bit pattern instead of converting the number, so each double, negative zero
  // included, comes back bit for bit.
  int64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  TransferInt64(bits);
  std::memcpy(&v, &bits, sizeof bits);
}

void SettingsStream::TransferMarker(std::string_view marker) {
  if (IsWriting()) {
    Put(marker.data(), marker.size());
    return;
  }
  std::string got(marker.size(), '\0');
  // Get has already reported a short read; the comparison is for a full read with other bytes.
  if (Get(got.data(), got.size()) && got != marker) Fail("marker mismatch");
}
