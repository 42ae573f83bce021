// pictures/readers/JpegFileHooks.h: what the tests, the fuzz target and the benchmarks set and
// ask of the JPEG reader (JpegFile.h); the game leaves all of it as it is.
#pragma once

#include <cstdint>

// The memory cap that loads apply (JpegMemoryCap) set to `bytes`; 0 gives the machine's back.
void SetJpegMemoryCapForTesting(std::uint64_t bytes);

// The compact store (JpegCoefficients.h) for every multi-scan picture (true), or only where its
// memory matters (false, CompactCoefficientsFrom).
void SetCompactCoefficientsForTesting(bool always);

// The benchmark's comparison: files read through libjpeg's own stdio source, with its 4 kB
// buffer, in place of the game's (JpegSource.h).
void SetStdioSourceForComparison(bool on);

// Whether this build has the sampled reader, which JpegReader::Sampled takes where it handles
// the picture: only where its configure-time check passed.
bool SampledJpegReaderBuilt();
