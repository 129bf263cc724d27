// The two implementations of the evaluation's arithmetic: plain C++ everywhere, and 256-bit integer
// vectors where the build targets AVX2. Both give the same result bit for bit.
//
//   update_accumulator<NATIVE_SIMD>(net, pos, false);
#pragma once

namespace engine::nnue {

enum class Simd { Scalar, Avx2 };

#if defined(TAVUM_ENGINE_AVX2)
inline constexpr bool HAS_AVX2 = true;
inline constexpr Simd NATIVE_SIMD = Simd::Avx2;
#else
inline constexpr bool HAS_AVX2 = false;
inline constexpr Simd NATIVE_SIMD = Simd::Scalar;
#endif

}  // namespace engine::nnue
