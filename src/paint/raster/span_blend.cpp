#include "paint/raster/span_blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

namespace {

// rgba8::multiply: a * b / 255, rounded.
inline unsigned Multiply(unsigned a, unsigned b) {
  const unsigned t = a * b + 128;
  return ((t >> 8) + t) >> 8;
}

// One pixel: each channel p + q - p * a (prelerp), cut to 8 bits.
inline void BlendPixel(uint8_t* p, const uint8_t q[4], unsigned a) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(p[i] + q[i] - Multiply(p[i], a));
}

#if defined(__SSE2__)
// The same on eight channels in 16-bit lanes: p * a + 128 stays below
// 2^16, and so does its sum with its top byte.
inline __m128i Blend16(__m128i p, __m128i q, __m128i a) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(p, a), _mm_set1_epi16(128));
  const __m128i m = _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(t, 8), t), 8);
  // Cut to 8 bits as the blender's cast does (a sum of 256 wraps to 0).
  return _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(p, q), m), _mm_set1_epi16(0xFF));
}
#endif

}  // namespace

void BlendRun(uint8_t* p, int len, const agg::rgba8& c, unsigned cover) {
  const uint8_t q[4] = {uint8_t(Multiply(c.r, cover)), uint8_t(Multiply(c.g, cover)),
                        uint8_t(Multiply(c.b, cover)), uint8_t(Multiply(c.a, cover))};
  const unsigned a = q[3];
  if (a == 255) {
    // An opaque colour fully covering: the colour itself.
    uint32_t v;
    std::memcpy(&v, q, 4);
    for (int i = 0; i < len; ++i) std::memcpy(p + 4 * i, &v, 4);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint32_t qv;
  std::memcpy(&qv, q, 4);
  const __m128i q16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(qv)), zero);
  const __m128i a16 = _mm_set1_epi16(short(a));
  for (; i + 4 <= len; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(p + 4 * i);
    const __m128i px = _mm_loadu_si128(at);
    const __m128i lo = Blend16(_mm_unpacklo_epi8(px, zero), q16, a16);
    const __m128i hi = Blend16(_mm_unpackhi_epi8(px, zero), q16, a16);
    _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < len; ++i) BlendPixel(p + 4 * i, q, a);
}

void BlendCells(uint8_t* p, int len, const agg::rgba8& c, const uint8_t* covers) {
  int i = 0;
#if defined(__SSE2__)
  // Two pixels at a time: each one's cover in its four lanes, the colour
  // times the cover (q), then the pixel blended under q's alpha.
  const __m128i zero = _mm_setzero_si128();
  const uint32_t cv = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(cv)), zero);
  const __m128i round = _mm_set1_epi16(128);
  auto multiply = [&](__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), round);
    return _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(t, 8), t), 8);
  };
  for (; i + 2 <= len; i += 2) {
    const __m128i cover = _mm_set_epi16(covers[i + 1], covers[i + 1], covers[i + 1], covers[i + 1],
                                        covers[i], covers[i], covers[i], covers[i]);
    const __m128i q = multiply(c16, cover);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, 0xFF), 0xFF);
    uint8_t* at = p + 4 * i;
    int64_t two;
    std::memcpy(&two, at, 8);
    const __m128i px = _mm_unpacklo_epi8(_mm_cvtsi64_si128(two), zero);
    const __m128i out =
        _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(px, q), multiply(px, a)), _mm_set1_epi16(0xFF));
    two = _mm_cvtsi128_si64(_mm_packus_epi16(out, out));
    std::memcpy(at, &two, 8);
  }
#endif
  for (; i < len; ++i) {
    const unsigned cover = covers[i];
    const uint8_t q[4] = {uint8_t(Multiply(c.r, cover)), uint8_t(Multiply(c.g, cover)),
                          uint8_t(Multiply(c.b, cover)), uint8_t(Multiply(c.a, cover))};
    if (q[3] == 255) {
      std::memcpy(p + 4 * i, q, 4);
    } else {
      BlendPixel(p + 4 * i, q, q[3]);
    }
  }
}

}  // namespace raster
