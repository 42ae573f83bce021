# pictures/Readers.cmake: the picture readers as a library of their own, `readers`: the bitmap
# reader, both JPEG readers, point sampling, the file class and the error type. They return
# `Bitmap`, the game's plain raster, declared in engine/Bitmap.h and built into this library;
# nothing here knows the game's state. The game and the benchmark link it, and the fuzz project
# (tests/fuzz, a clang build of its own) includes this file to build the same library. The
# configure-time check of the sampled JPEG reader (cmake/SampledJpeg.cmake) compiles the two
# parts it tests from the lists below, so every source of the readers is named here once.
include_guard(GLOBAL)

set(_PICTARIA_READERS_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# The raster the readers return.
set(PICTARIA_READERS_BITMAP ${_PICTARIA_READERS_ROOT}/engine/Bitmap.h ${_PICTARIA_READERS_ROOT}/engine/Bitmap.cpp)
# The sampled JPEG reader, added only where its check passes against the installed libjpeg-turbo.
set(PICTARIA_READERS_SAMPLED_JPEG
    ${_PICTARIA_READERS_ROOT}/pictures/JpegSampled.h ${_PICTARIA_READERS_ROOT}/pictures/JpegSampled.cpp
    ${_PICTARIA_READERS_ROOT}/pictures/JpegModules.h
    ${_PICTARIA_READERS_ROOT}/pictures/JpegPixels.h ${_PICTARIA_READERS_ROOT}/pictures/JpegPixels.cpp)

find_package(JPEG REQUIRED)
include(${_PICTARIA_READERS_ROOT}/cmake/SampledJpeg.cmake)

add_library(readers STATIC
  ${PICTARIA_READERS_BITMAP}
  ${_PICTARIA_READERS_ROOT}/pictures/BitmapFile.h
  ${_PICTARIA_READERS_ROOT}/pictures/BitmapFile.cpp
  ${_PICTARIA_READERS_ROOT}/pictures/JpegFile.h
  ${_PICTARIA_READERS_ROOT}/pictures/JpegFile.cpp
  ${_PICTARIA_READERS_ROOT}/pictures/JpegCoefficients.h
  ${_PICTARIA_READERS_ROOT}/pictures/ExifOrientation.h
  ${_PICTARIA_READERS_ROOT}/pictures/ExifOrientation.cpp
  ${_PICTARIA_READERS_ROOT}/pictures/JpegCoefficients.cpp
  ${_PICTARIA_READERS_ROOT}/pictures/JpegSource.h
  ${_PICTARIA_READERS_ROOT}/pictures/JpegSource.cpp
  ${_PICTARIA_READERS_ROOT}/pictures/PictureError.h
  ${_PICTARIA_READERS_ROOT}/pictures/PictureFile.h
  ${_PICTARIA_READERS_ROOT}/pictures/PictureFile.cpp
  ${_PICTARIA_READERS_ROOT}/pictures/Memory.h
  ${_PICTARIA_READERS_ROOT}/pictures/Sampling.h
  ${_PICTARIA_READERS_ROOT}/pictures/WideNames.h
  ${_PICTARIA_READERS_ROOT}/pictures/WideNames.cpp
)
# What the system does differently: opening files and listing a folder, and how much memory
# the process may have. One source of each concern per platform; nothing else knows which.
if(WIN32)
  target_sources(readers PRIVATE
    ${_PICTARIA_READERS_ROOT}/pictures/PictureFileWindows.cpp
    ${_PICTARIA_READERS_ROOT}/pictures/MemoryWindows.cpp)
  target_compile_definitions(readers PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
  target_link_libraries(readers PRIVATE psapi)
elseif(EMSCRIPTEN)
  target_sources(readers PRIVATE
    ${_PICTARIA_READERS_ROOT}/pictures/PictureFilePosix.cpp
    ${_PICTARIA_READERS_ROOT}/pictures/MemoryWeb.cpp)
else()
  target_sources(readers PRIVATE
    ${_PICTARIA_READERS_ROOT}/pictures/PictureFilePosix.cpp
    ${_PICTARIA_READERS_ROOT}/pictures/MemoryLinux.cpp)
endif()
target_include_directories(readers PUBLIC ${_PICTARIA_READERS_ROOT})
target_link_libraries(readers PUBLIC JPEG::JPEG)
pictaria_sampled_jpeg(readers)
