#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

// What went wrong, as the core reports it. The user's text for each code is
// made in one place (toolkit/error_text.h); a new code needs a text there.
enum class ErrorCode : uint8_t {
  kNone,
  kSystem,           // a system call failed: systemError holds its errno
  kNotRegularFile,   // detail: a path that is a device, a pipe or a socket, never replaced
  kOutOfMemory,      // subject: what could not be made ("script", "SVG file")
  kNotFinite,        // the curve has coordinates that are not finite numbers
  kUnknownFormat,    // detail: the file name's extension
  kSvgTooLarge,      // the SVG's side does not fit the image range
  kImageTooLarge,    // number: the side asked for; limit: the largest side
  kImageMemory,      // number: the side of the image that could not be allocated
  kEncoder,          // detail: the image library's own message
  kPrintImageMemory, // number: the side of the print's plot image
  kPrinterFailed,    // detail: the output file, empty for a printer
  kSettingsUnreadable,  // detail: the settings file that cannot be opened as a regular file
  kSettingsDamaged,     // detail: what is wrong in the settings file
  kPlotterOptions,      // a size, pen, tolerance or feed out of range, or a pen command not one line
  kNoPlotSize,          // the plot's square has no size that scales to millimetres
  kNothingToDraw,       // every layer is hidden: a picture would be empty
  kAnimationTooLarge,   // number: the animation's side; limit: WebP's largest side
  kAnimationMemory,     // number: the frames asked for; limit: their side
  kStopped,             // the user stopped the work before its end
  // number: the hatch's crossings estimated; limit: the most allowed; detail:
  // the least hatch spacing, expected: the largest size, in millimetres, that fit
  kHatchTooLarge,
  // detail: the format's name; expected: the least size in millimetres that
  // leaves two points; number: the file's unit in nanometres
  kPlotTooSmall,
  // number: the points a machine's file would hold with its passes; limit:
  // the most; detail: the passes asked for, expected: the most that fit
  kMachinePoints,
  kFileTooLarge,        // number: the most bytes the file may have
  kDstTooLarge,         // number: the design's width asked, in mm; limit: the widest a DST file holds
  kDstTooManyStitches,  // number: the records the DST file would hold; limit: the most its header counts
  // A design document that was refused:
  kDesignNotJson,        // detail: the JSON parser's message
  kDesignWrongFormat,    // no "format" of ours
  kDesignNewerVersion,   // detail: the version found
  kDesignWrongType,      // detail: the value's path ("layers[2].p"); expected: what it must be
  kDesignTooManyLayers,  // number: the layers found; limit: the most a design may have
  kDesignForeignSvg,     // an SVG (or other XML) that carries no design of ours
  // An SVG whose outline was not read:
  kSvgNoClosedPath,      // detail: the id asked for, empty for any
  kSvgBadData,           // detail: "XML", "svg" (no SVG root) or the element and attribute that do not parse
  kSvgTooDeep,           // limit: the deepest nesting read
  kSvgOutlineTooLarge,   // limit: the most points an outline may have
  kDesignBlend,          // detail: which blend refers to what it may not ("layer 3 blends itself: ...")
};

// A code, the errno when the system gave one, and what the text needs.
// Default-constructed, no error.
class Error {
 public:
  Error() = default;
  explicit Error(ErrorCode code) : code_(code) {}

  static Error System(int error) {
    Error e(ErrorCode::kSystem);
    e.systemError_ = error;
    return e;
  }
  static Error WithDetail(ErrorCode code, std::string detail, std::string expected = {}) {
    Error e(code);
    e.detail_ = std::move(detail);
    e.expected_ = std::move(expected);
    return e;
  }
  static Error WithNumber(ErrorCode code, int64_t number, int64_t limit = 0) {
    Error e(code);
    e.number_ = number;
    e.limit_ = limit;
    return e;
  }
  // subject: a static text, translated where the error is shown.
  static Error OutOfMemory(const char* subject) {
    Error e(ErrorCode::kOutOfMemory);
    e.subject_ = subject;
    return e;
  }

  // The same error with numbers as well as its detail.
  Error AndNumber(int64_t number, int64_t limit = 0) const {
    Error e = *this;
    e.number_ = number;
    e.limit_ = limit;
    return e;
  }

  bool IsError() const { return code_ != ErrorCode::kNone; }
  ErrorCode Code() const { return code_; }
  int SystemError() const { return systemError_; }
  const std::string& Detail() const { return detail_; }
  // What a value named by the detail must be.
  const std::string& Expected() const { return expected_; }
  const char* Subject() const { return subject_; }
  int64_t Number() const { return number_; }
  int64_t Limit() const { return limit_; }

 private:
  ErrorCode code_ = ErrorCode::kNone;
  int systemError_ = 0;
  const char* subject_ = "";
  std::string detail_;
  std::string expected_;
  int64_t number_ = 0;
  int64_t limit_ = 0;
};

// A value, or the error that kept it from being made.
template <typename T>
class Result {
 public:
  Result(T value) : data_(std::move(value)) {}
  Result(Error error) : data_(std::move(error)) {}

  bool HasValue() const { return data_.index() == 0; }
  explicit operator bool() const { return HasValue(); }
  T& operator*() { return std::get<0>(data_); }
  const T& operator*() const { return std::get<0>(data_); }
  T* operator->() { return &std::get<0>(data_); }
  const T* operator->() const { return &std::get<0>(data_); }
  // No error while there is a value.
  Error GetError() const { return HasValue() ? Error() : std::get<1>(data_); }

 private:
  std::variant<T, Error> data_;
};
