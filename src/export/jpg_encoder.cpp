/*
 * Compresses an image to JPEG in memory through libjpeg. Encode makes its C++ allocations first,
 * then WriteJpeg runs the library, whose destination callbacks fill a fixed chunk and append it to
 * the caller's vector. A library error jumps from OnError back into WriteJpeg, which releases the
 * compressor and returns false, and Encode turns the stored message into an Error.
 */
#include "export/jpg_encoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <memory>
#include <new>

#include "export/straight_rows.h"

namespace {

// libjpeg's own error_exit ends the process; this one jumps back instead.
// The destination collects the output in chunks. Plain data only: a longjmp
// may cross it.
struct JpegJob {
  jpeg_error_mgr errors;
  jpeg_destination_mgr dest;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  std::vector<uint8_t>* out;
  JOCTET chunk[64 * 1024];
};

void OnError(j_common_ptr cinfo) {
  auto* job = static_cast<JpegJob*>(cinfo->client_data);
  (*cinfo->err->format_message)(cinfo, job->message);
  // libjpeg relies on error_exit not returning, so control has to leave by the jump; the message
  // is formatted first, while cinfo is still intact.
  std::longjmp(job->jump, 1);
}

void OnMessage(j_common_ptr) {}

// Appends `size` bytes of the chunk; false when memory runs out.
bool Append(JpegJob* job, size_t size) {
  // An exception must not travel through libjpeg's C frames. The callers raise a library error
  // instead, and only after this handler has been left.
  try {
    job->out->insert(job->out->end(), job->chunk, job->chunk + size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void InitDestination(j_compress_ptr cinfo) {
  auto* job = static_cast<JpegJob*>(cinfo->client_data);
  job->dest.next_output_byte = job->chunk;
  job->dest.free_in_buffer = sizeof job->chunk;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* job = static_cast<JpegJob*>(cinfo->client_data);
  // libjpeg's rule for this callback is that the whole buffer counts as full, whatever
  // free_in_buffer says at that moment, so the full chunk is appended.
  if (!Append(job, sizeof job->chunk)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* job = static_cast<JpegJob*>(cinfo->client_data);
  // Only the used part of the last chunk is written: with 65000 of its 65536 bytes still free,
  // that is 536 bytes.
  if (!Append(job, sizeof job->chunk - job->dest.free_in_buffer)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

// Holds libjpeg's setjmp; owns no C++ object, so the jump skips no destructor.
bool WriteJpeg(JpegJob* job, const uint8_t* const* rows, uint8_t* rgb, JDIMENSION width,
               JDIMENSION height, int quality) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&job->errors);
  job->errors.error_exit = OnError;
  job->errors.output_message = OnMessage;
  // Set before the first library call, since OnError finds the job, and with it the jump buffer,
  // through this pointer.
  cinfo.client_data = job;
  if (setjmp(job->jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.client_data = job;
  job->dest.init_destination = InitDestination;
  job->dest.empty_output_buffer = EmptyOutputBuffer;
  job->dest.term_destination = TermDestination;
  cinfo.dest = &job->dest;
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before; the quality comes after,
  // or the defaults would replace its tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (JDIMENSION y = 0; y < height; ++y) {
    const uint8_t* src = rows[y];
    // Source pixels take four bytes and libjpeg wants three, so the fourth is skipped. The one-row
    // buffer `rgb` can be reused because the library has consumed the row when the write call
    // returns.
    for (JDIMENSION x = 0; x < width; ++x) std::memcpy(rgb + x * 3, src + x * 4, 3);
    JSAMPROW row = rgb;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

Error JPGEncoder::Encode(const ImageBuffer& image, std::vector<uint8_t>& out) const {
  if (image.IsEmpty()) return Error::WithDetail(ErrorCode::kEncoder, "The image is empty");
  std::vector<uint8_t> scratch, rgb;
  std::vector<const uint8_t*> rows;
  try {
    rows = StraightRows(image, scratch);
    rgb.resize(size_t(image.Width()) * 3);
  } catch (const std::bad_alloc&) {
    return Error::WithDetail(ErrorCode::kEncoder, "Out of memory");
  }
  // make_unique zeroes the job, so an empty message below means that libjpeg left none.
  auto job = std::make_unique<JpegJob>();
  job->out = &out;
  if (!WriteJpeg(job.get(), rows.data(), rgb.data(), JDIMENSION(image.Width()),
                 JDIMENSION(image.Height()), quality_))
    return Error::WithDetail(ErrorCode::kEncoder, job->message[0] ? job->message : "libjpeg failed");
  return {};
}
