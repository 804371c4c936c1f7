#pragma once
// Small fixed-width vectors for the rasterizer's inner loops, through the compiler's vector
// extensions (GCC and Clang): SSE2 on x86-64, plain code on targets without vector units. The
// few operations the extensions lack (a square root) use intrinsics where the target has them
// and a lane-by-lane loop elsewhere; either way the results are the same, bit for bit.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vantorel::player::render::simd {

typedef uint8_t u8x16 __attribute__((vector_size(16)));
typedef uint16_t u16x16 __attribute__((vector_size(32)));
typedef uint32_t u32x4 __attribute__((vector_size(16)));
typedef int32_t i32x4 __attribute__((vector_size(16)));
typedef float f32x4 __attribute__((vector_size(16)));
typedef uint16_t u16x8 __attribute__((vector_size(16)));

template <typename V, typename T>
inline V load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T, typename V>
inline void store(T* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// Four premultiplied pixels src over four dst at full coverage, each channel of dst scaled by
// (256 - src's alpha) / 256 rounded down, as scale_pixel and over_factor do it for one.
inline u8x16 over(u8x16 src, u8x16 dst) {
  const u16x16 wide = __builtin_convertvector(src, u16x16);
  const u16x16 factors = 256 - __builtin_shufflevector(wide, wide, 3, 3, 3, 3, 7, 7, 7, 7, 11,
                                                       11, 11, 11, 15, 15, 15, 15);
  return src + __builtin_convertvector((__builtin_convertvector(dst, u16x16) * factors) >> 8, u8x16);
}

// Four premultiplied pixels src, each scaled by its coverage (0..255, one byte a pixel in
// coverage), over four dst: what blend_over does for each, scaled by factor_of(coverage) / 256
// rounded down, so full coverage keeps src as it is and none keeps dst.
inline u8x16 over(u8x16 src, u8x16 dst, const uint8_t* coverage) {
#if defined(__SSE2__)
  // In two halves of two pixels each, which SSE2 holds in one register.
  int bytes;
  std::memcpy(&bytes, coverage, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
  const __m128i pairs = _mm_unpacklo_epi16(c, c);
  auto half = [](u16x8 s, u16x8 d, u16x8 w) {
    const u16x8 scaled = (s * (w + (w >> 7))) >> 8;
    const u16x8 factors = 256 - __builtin_shufflevector(scaled, scaled, 3, 3, 3, 3, 7, 7, 7, 7);
    return (scaled + ((d * factors) >> 8)) & 255;
  };
  const u16x8 lo = half(u16x8(_mm_unpacklo_epi8(__m128i(src), zero)),
                        u16x8(_mm_unpacklo_epi8(__m128i(dst), zero)),
                        u16x8(_mm_unpacklo_epi32(pairs, pairs)));
  const u16x8 hi = half(u16x8(_mm_unpackhi_epi8(__m128i(src), zero)),
                        u16x8(_mm_unpackhi_epi8(__m128i(dst), zero)),
                        u16x8(_mm_unpackhi_epi32(pairs, pairs)));
  return u8x16(_mm_packus_epi16(__m128i(lo), __m128i(hi)));
#else
  const u16x16 wide{coverage[0], coverage[0], coverage[0], coverage[0], coverage[1], coverage[1],
                    coverage[1], coverage[1], coverage[2], coverage[2], coverage[2], coverage[2],
                    coverage[3], coverage[3], coverage[3], coverage[3]};
  const u16x16 scaled = (__builtin_convertvector(src, u16x16) * (wide + (wide >> 7))) >> 8;
  const u16x16 factors = 256 - __builtin_shufflevector(scaled, scaled, 3, 3, 3, 3, 7, 7, 7, 7, 11,
                                                       11, 11, 11, 15, 15, 15, 15);
  return __builtin_convertvector(scaled + ((__builtin_convertvector(dst, u16x16) * factors) >> 8),
                                 u8x16);
#endif
}

inline f32x4 sqrt(f32x4 v) {
#if defined(__SSE__)
  return f32x4(_mm_sqrt_ps(__m128(v)));
#else
  for (int k = 0; k < 4; ++k) v[k] = std::sqrt(v[k]);
  return v;
#endif
}

// Four lanes of 0..255 into four bytes at out, lane 0 first.
inline void store_bytes(uint8_t* out, i32x4 v) {
#if defined(__SSE2__)
  const __m128i words = _mm_packs_epi32(__m128i(v), __m128i(v));
  const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  std::memcpy(out, &bytes, 4);
#else
  for (int k = 0; k < 4; ++k) out[k] = uint8_t(v[k]);
#endif
}

// a where mask is set (all ones), otherwise b; masks come from vector comparisons.
inline f32x4 select(i32x4 mask, f32x4 a, f32x4 b) {
  const i32x4 ia = i32x4(a), ib = i32x4(b);
  return f32x4((ia & mask) | (ib & ~mask));
}

inline f32x4 splat(float v) { return f32x4{v, v, v, v}; }

}  // namespace vantorel::player::render::simd
