/*
 * Decodes PNG and JPEG bytes held in memory into 8-bit pixels and notes facts about the encoding,
 * such as bit depth, physical size and quantisation. Both libraries report a fatal error by a long
 * jump back into the decoding function, which frees the library's state and returns false; the
 * public functions store that result in ok. Fields filled before a failure keep their values, so
 * the pixels count only when ok is true.
 */
#include "image_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

struct PngSource {
  const QByteArray* bytes;
  qsizetype offset;
};

void ReadPng(png_structp png, png_bytep out, png_size_t size) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in DecodePngInto, so the copy below never
  // reads past the end.
  if (src->offset + qsizetype(size) > src->bytes->size()) png_error(png, "truncated");
  std::memcpy(out, src->bytes->constData() + src->offset, size);
  src->offset += qsizetype(size);
}

bool DecodePngInto(PngSource* src, DecodedPng* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, src, ReadPng);
  png_read_info(png, info);
  out->width = int(png_get_image_width(png, info));
  out->height = int(png_get_image_height(png, info));
  out->bitDepth = png_get_bit_depth(png, info);
  out->colorType = png_get_color_type(png, info);
  out->interlace = png_get_interlace_type(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) & PNG_INFO_pHYs) {
    out->hasPhys = true;
    out->physX = x;
    out->physY = y;
    out->physUnit = unit;
  }
  // The fields above were read before these calls and so describe the file as stored. From here on
  // rows come out as 8-bit RGBA: palettes and low depths are expanded, and an opaque alpha is
  // added where there is none.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  out->rgba.resize(size_t(out->width) * size_t(out->height) * 4);
  for (int r = 0; r < out->height; ++r)
    png_read_row(png, out->rgba.data() + size_t(r) * size_t(out->width) * 4, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct JpegFail {
  // Must stay the first member: cinfo->err points to it, and OnJpegError casts that pointer back
  // to the whole JpegFail.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegFail*>(cinfo->err)->jump, 1); }

bool DecodeJpegInto(const QByteArray* bytes, DecodedJpeg* out) {
  jpeg_decompress_struct cinfo;
  JpegFail fail;
  cinfo.err = jpeg_std_error(&fail.mgr);
  fail.mgr.error_exit = OnJpegError;
  if (setjmp(fail.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes->constData()),
               static_cast<unsigned long>(bytes->size()));
  jpeg_read_header(&cinfo, TRUE);
  out->progressive = cinfo.progressive_mode;
  out->components = cinfo.num_components;
  out->lumaQuant0 = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[0] : 0;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = int(cinfo.output_width);
  out->height = int(cinfo.output_height);
  out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgb.data() + size_t(cinfo.output_scanline) * size_t(out->width) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

DecodedPng DecodePng(const QByteArray& bytes) {
  DecodedPng out;
  PngSource src{&bytes, 0};
  out.ok = DecodePngInto(&src, &out);
  return out;
}

DecodedJpeg DecodeJpeg(const QByteArray& bytes) {
  DecodedJpeg out;
  out.ok = DecodeJpegInto(&bytes, &out);
  // The frame marker: SOF0 is baseline, SOF2 progressive.
  out.baselineMarker = bytes.contains(QByteArray("\xFF\xC0", 2)) && !bytes.contains(QByteArray("\xFF\xC2", 2));
  return out;
}
