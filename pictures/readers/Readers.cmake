# pictures/readers/Readers.cmake: the picture readers as a library of their own, `readers`: the bitmap
# reader, both JPEG readers, point sampling, the file class and the error type. They return
# `Bitmap`, the game's plain raster, declared in pictures/readers/Bitmap.h and built into this library;
# nothing here knows the game's state. The game and the benchmark link it, and the fuzz project
# (tests/fuzz, a clang build of its own) includes this file to build the same library. The
# configure-time check of the sampled JPEG reader (cmake/SampledJpeg.cmake) compiles the two
# parts it tests from the lists below, so every source of the readers is named here once.
include_guard(GLOBAL)

set(_PICTARIA_READERS_ROOT ${CMAKE_CURRENT_LIST_DIR}/../..)
set(_PICTARIA_READERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# What the sampled reader and its check build on: the raster the readers return, libjpeg's
# error manager and the bit count.
set(PICTARIA_READERS_BASE
    ${_PICTARIA_READERS_DIR}/Bitmap.h ${_PICTARIA_READERS_DIR}/Bitmap.cpp
    ${_PICTARIA_READERS_DIR}/JpegErrors.h ${_PICTARIA_READERS_DIR}/Bits.h)
# The sampled JPEG reader, added only where its check passes against the installed libjpeg-turbo.
set(PICTARIA_READERS_SAMPLED_JPEG
    ${_PICTARIA_READERS_DIR}/JpegSampled.h ${_PICTARIA_READERS_DIR}/JpegSampled.cpp
    ${_PICTARIA_READERS_DIR}/JpegModules.h
    ${_PICTARIA_READERS_DIR}/JpegPixels.h ${_PICTARIA_READERS_DIR}/JpegPixels.cpp)

find_package(JPEG REQUIRED)
include(${_PICTARIA_READERS_ROOT}/cmake/SampledJpeg.cmake)

add_library(readers STATIC
  ${PICTARIA_READERS_BASE}
  ${_PICTARIA_READERS_DIR}/BitmapFile.h
  ${_PICTARIA_READERS_DIR}/BitmapFile.cpp
  ${_PICTARIA_READERS_DIR}/JpegFile.h
  ${_PICTARIA_READERS_DIR}/JpegFile.cpp
  ${_PICTARIA_READERS_DIR}/JpegFileHooks.h
  ${_PICTARIA_READERS_DIR}/JpegCoefficients.h
  ${_PICTARIA_READERS_DIR}/ExifOrientation.h
  ${_PICTARIA_READERS_DIR}/ExifOrientation.cpp
  ${_PICTARIA_READERS_DIR}/JpegCoefficients.cpp
  ${_PICTARIA_READERS_DIR}/JpegSource.h
  ${_PICTARIA_READERS_DIR}/JpegSource.cpp
  ${_PICTARIA_READERS_DIR}/PictureError.h
  ${_PICTARIA_READERS_DIR}/PictureFile.h
  ${_PICTARIA_READERS_DIR}/PictureFile.cpp
  ${_PICTARIA_READERS_DIR}/Memory.h
  ${_PICTARIA_READERS_DIR}/Sampling.h
  ${_PICTARIA_READERS_DIR}/WideNames.h
  ${_PICTARIA_READERS_DIR}/WideNames.cpp
)
# What the system does differently: opening files and listing a folder, and how much memory
# the process may have. One source of each concern per platform; nothing else knows which.
if(WIN32)
  target_sources(readers PRIVATE
    ${_PICTARIA_READERS_DIR}/PictureFileWindows.cpp
    ${_PICTARIA_READERS_DIR}/MemoryWindows.cpp)
  target_compile_definitions(readers PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
  target_link_libraries(readers PRIVATE psapi)
elseif(EMSCRIPTEN)
  target_sources(readers PRIVATE
    ${_PICTARIA_READERS_DIR}/PictureFilePosix.cpp
    ${_PICTARIA_READERS_DIR}/MemoryWeb.cpp)
else()
  target_sources(readers PRIVATE
    ${_PICTARIA_READERS_DIR}/PictureFilePosix.cpp
    ${_PICTARIA_READERS_DIR}/MemoryLinux.cpp)
endif()
target_include_directories(readers PUBLIC ${_PICTARIA_READERS_ROOT})
target_link_libraries(readers PUBLIC JPEG::JPEG)
pictaria_sampled_jpeg(readers)
