// pictures/readers/Sampling.h: which source pixel each pixel of a scaled picture takes.
#pragma once

#include <cstdint>
#include <vector>

// Point sampling without smoothing: target pixel t of a target of size n takes source pixel
// floor(t * size / n). Halving drops every second row and column (it keeps the even ones);
// enlarging repeats them. A picture of the target's own size maps onto itself.
inline std::int32_t SourceIndex(std::int32_t target, std::int32_t sourceSize, std::int32_t targetSize)
{
    return std::int32_t(std::int64_t(target) * sourceSize / targetSize);
}

inline std::vector<std::int32_t> SourceIndices(std::int32_t sourceSize, std::int32_t targetSize)
{
    std::vector<std::int32_t> indices(std::size_t(targetSize > 0 ? targetSize : 0));
    for (std::int32_t t = 0; t < targetSize; ++t)
        indices[std::size_t(t)] = SourceIndex(t, sourceSize, targetSize);
    return indices;
}

// Pictures beyond this many pixels are refused as soon as their header is read.
inline constexpr std::uint64_t MaxPicturePixels = 250'000'000;
