#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Text written piece by piece, so that a large file never lies whole in
// memory: the writer appends to Text() and calls Pass() now and then, which
// hands what has gathered on to the target once it holds kChunkBytes.
// Without a target the sink keeps all of it, for Take().
class TextSink {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t(1) << 20;
  // Takes the bytes; false when they could not be kept (a full disk). The
  // sink then fails for good and drops what is written later.
  using Target = std::function<bool(std::string_view bytes)>;

  TextSink() = default;
  explicit TextSink(Target target) : target_(std::move(target)) {}

  std::string& Text() { return text_; }
  // False once the target has failed: the writer may stop there.
  bool Pass() {
    if (failed_) return false;
    return !target_ || text_.size() < kChunkBytes || Drain();
  }
  // Hands everything still held on; false once the target has failed.
  bool Finish() { return Drain(); }
  bool Failed() const { return failed_; }
  // All that was written, from a sink without a target.
  std::string Take() { return std::move(text_); }

 private:
  bool Drain();

  Target target_;
  std::string text_;
  bool failed_ = false;
};
