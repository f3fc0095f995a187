#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised by a stream in throwing reading mode on the first malformed read.
class LoadingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The byte stream settings are transferred through, in either direction: the
// same serializing routine writes in writing mode and reads in reading mode.
// Multi-byte numbers are little-endian. A failure sets the error flag, which
// stays set; every later transfer then does nothing, and reads yield zeros.
// In throwing reading mode a failure also raises LoadingError.
//
// Backed by memory (a stream of its own bytes) or by a file: read from a
// regular file, or written through AtomicFile and put in place by Commit().
class SettingsStream {
 public:
  // An empty memory stream in writing mode.
  SettingsStream();
  // A memory stream over bytes, in reading mode at position 0.
  static SettingsStream FromBytes(std::string bytes);
  // A regular file for reading, in reading mode; nullopt when the path is
  // missing, unreadable or no regular file (a folder, a pipe, a device).
  static std::optional<SettingsStream> OpenFileIn(const std::string& path);
  // A file to be written in place of path, in writing mode; nullopt when the
  // temporary file cannot be created beside it.
  static std::optional<SettingsStream> OpenFileOut(const std::string& path);

  SettingsStream(SettingsStream&&) noexcept;
  SettingsStream& operator=(SettingsStream&&) noexcept;
  ~SettingsStream();

  void SetWriting();
  void SetReading();
  void SetThrowingReading();
  bool IsWriting() const { return mode_ == Mode::Writing; }
  bool IsReading() const { return mode_ != Mode::Writing; }

  bool IsError() const { return error_; }
  // Marks the stream failed; raises LoadingError in throwing reading mode.
  void Fail(const char* why);

  uint64_t Position() const;
  uint64_t Size() const;
  uint64_t Remaining() const;
  // Moves to pos (at most the size); fails where the backing cannot seek.
  void Seek(uint64_t pos);

  // The bytes of a memory stream; empty for a file.
  std::string Bytes() const;
  // Ends a write: for a file, puts it in place of its target. False when the
  // stream has failed or the file could not be put in place, which then
  // stays untouched.
  bool Commit();

  // Raw bytes; a read past the end fails without reading.
  bool Put(const void* data, std::size_t size);
  bool Get(void* data, std::size_t size);
  // Reads size bytes into a string grown as they arrive: fails before any
  // allocation when fewer bytes remain.
  bool GetString(std::string& out, uint64_t size);

  // One number each way, the mode deciding.
  void TransferByte(uint8_t& v);
  void TransferInt32(int32_t& v);
  void TransferUint32(uint32_t& v);
  void TransferInt64(int64_t& v);
  void TransferDouble(double& v);
  // Writes the marker, or reads as many bytes and fails unless they match.
  void TransferMarker(std::string_view marker);

  // Where the bytes live; defined beside the stream's code.
  class Backing;

 private:
  enum class Mode { Writing, Reading, ThrowingReading };
  explicit SettingsStream(std::unique_ptr<Backing> backing, Mode mode);
  void TransferLittleEndian(uint8_t* bytes, std::size_t size);

  std::unique_ptr<Backing> backing_;
  Mode mode_ = Mode::Writing;
  bool error_ = false;
};
