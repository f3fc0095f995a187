/*
 * Encodes an image as a PNG in memory by driving libpng. Encode prepares straight RGBA rows and
 * WritePng passes them to the library, whose output comes back through OnWrite into the caller's
 * vector. Errors leave the library by a longjmp into WritePng, so the vectors live in Encode,
 * outside the jump's reach. PngSink is the state both sides share.
 */
#include "export/png_encoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "export/straight_rows.h"

namespace {

// What the C callbacks share. Plain data only: a longjmp may cross it.
struct PngSink {
  std::vector<uint8_t>* out;
  char message[256];
};

void OnError(png_structp png, png_const_charp text) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  // Copies at most 255 bytes. strncpy does not end a text that fills its room, so the final zero
  // is the one from Encode's initialiser.
  std::strncpy(sink->message, text ? text : "libpng error", sizeof sink->message - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool full = false;
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  // Outside the handler: the jump must not leave a live exception behind.
  if (full) png_error(png, "Out of memory");
}

void OnFlush(png_structp) {}

// Holds libpng's setjmp; owns no C++ object, so the jump skips no destructor.
bool WritePng(PngSink* sink, const uint8_t* const* rows, png_uint_32 width, png_uint_32 height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must come before the calls below, which may fail and jump back here. `png` and `info` are not
  // assigned between here and such a jump, so both are still valid for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, OnWrite, OnFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // No physical size: 0 pixels per metre.
  png_set_pHYs(png, info, 0, 0, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rows[y]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Error PNGEncoder::Encode(const ImageBuffer& image, std::vector<uint8_t>& out) const {
  if (image.IsEmpty()) return Error::WithDetail(ErrorCode::kEncoder, "The image is empty");
  // Must outlive WritePng, because `rows` may point into it.
  std::vector<uint8_t> scratch;
  std::vector<const uint8_t*> rows;
  try {
    rows = StraightRows(image, scratch);
  } catch (const std::bad_alloc&) {
    return Error::WithDetail(ErrorCode::kEncoder, "Out of memory");
  }
  PngSink sink{&out, {}};
  if (WritePng(&sink, rows.data(), png_uint_32(image.Width()), png_uint_32(image.Height())))
    return {};
  return Error::WithDetail(ErrorCode::kEncoder,
                           sink.message[0] ? sink.message : "libpng could not start");
}
