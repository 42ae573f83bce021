# cmake/SampledJpeg.cmake: whether the sampled JPEG reader is built against the installed libjpeg-turbo.
#
# The sampled reader (pictures/readers/JpegSampled.cpp) calls libjpeg-turbo's private decoder modules,
# which are not part of the library's interface and may change between releases; it declares
# the members it uses itself (pictures/readers/JpegModules.h), as the library's private header is not
# installed everywhere. So it is built only when cmake/SampledJpegCheck.cpp, compiled with the
# reader's own source and run here, finds its pixels equal to a full decode (of pictures made by
# the tests' own JPEG writer, tests/support/JpegSupport.h); otherwise the row
# reader on the public interface is the only one. The check runs again whenever the library,
# its jconfig.h (which names its version) or the reader changes.

option(PICTARIA_PUBLIC_JPEG_READER "Build only the JPEG reader on libjpeg's public interface" OFF)
option(PICTARIA_REQUIRE_SAMPLED_JPEG "Stop when the sampled JPEG reader fails its check instead of building the row reader alone" OFF)

set(_SAMPLED_JPEG_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Adds the sampled reader to `target` (the readers library of pictures/readers/Readers.cmake, which
# compiles pictures/readers/JpegFile.cpp) when it may be built. Says which reader the build uses, in one
# line that shows even when the configure's own output is hidden.
function(pictaria_sampled_jpeg target)
  find_file(PICTARIA_JCONFIG_H jconfig.h HINTS ${JPEG_INCLUDE_DIRS} PATH_SUFFIXES ${CMAKE_LIBRARY_ARCHITECTURE})
  set(library "libjpeg")
  if(PICTARIA_JCONFIG_H)
    file(STRINGS ${PICTARIA_JCONFIG_H} version REGEX "^#define[ \t]+LIBJPEG_TURBO_VERSION[ \t]")
    if(version MATCHES "LIBJPEG_TURBO_VERSION[ \t]+([0-9.]+)")
      set(library "libjpeg-turbo ${CMAKE_MATCH_1}")
    endif()
  endif()

  if(PICTARIA_PUBLIC_JPEG_READER)
    message(NOTICE "JPEG reader: the row reader (PICTARIA_PUBLIC_JPEG_READER is on), on ${library}")
    return()
  endif()

  # The reader and what it builds on, as pictures/readers/Readers.cmake lists them, with the check
  # and the tests' JPEG writer and full decode.
  if(NOT PICTARIA_READERS_SAMPLED_JPEG OR NOT PICTARIA_READERS_BASE)
    message(FATAL_ERROR "pictaria_sampled_jpeg is called by pictures/readers/Readers.cmake, which lists the readers")
  endif()
  set(inputs ${_SAMPLED_JPEG_ROOT}/cmake/SampledJpegCheck.cpp ${_SAMPLED_JPEG_ROOT}/tests/support/JpegSupport.h
             ${PICTARIA_READERS_SAMPLED_JPEG} ${PICTARIA_READERS_BASE})
  set(sources ${inputs})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  foreach(file ${JPEG_LIBRARIES} ${PICTARIA_JCONFIG_H})
    if(EXISTS "${file}")
      get_filename_component(real "${file}" REALPATH)
      list(APPEND inputs ${real})
    endif()
  endforeach()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
  set(stamp "${CMAKE_CXX_COMPILER};${CMAKE_CXX_FLAGS}")
  foreach(file ${inputs})
    file(SHA256 ${file} hash)
    string(APPEND stamp ";${file}=${hash}")
  endforeach()
  string(SHA256 stamp "${stamp}")

  if(NOT stamp STREQUAL "${_PICTARIA_SAMPLED_JPEG_STAMP}")
    try_run(run_result compile_result
      SOURCES ${sources}
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${_SAMPLED_JPEG_ROOT}"
      LINK_LIBRARIES JPEG::JPEG
      CXX_STANDARD 20
      COMPILE_OUTPUT_VARIABLE compile_output
      RUN_OUTPUT_VARIABLE run_output)
    if(compile_result AND run_result EQUAL 0)
      set(passed ON)
    else()
      set(passed OFF)
    endif()
    file(WRITE ${CMAKE_BINARY_DIR}/SampledJpegCheck.log "${compile_output}\n${run_output}\n")
    set(_PICTARIA_SAMPLED_JPEG_PASSED ${passed} CACHE INTERNAL "The sampled JPEG reader's check passed")
    set(_PICTARIA_SAMPLED_JPEG_STAMP ${stamp} CACHE INTERNAL "What the sampled JPEG reader's check ran on")
  endif()

  if(_PICTARIA_SAMPLED_JPEG_PASSED)
    message(NOTICE "JPEG reader: the sampled reader, which passes its check on ${library}")
    target_sources(${target} PRIVATE ${PICTARIA_READERS_SAMPLED_JPEG})
    target_compile_definitions(${target} PRIVATE PICTARIA_SAMPLED_JPEG)
  elseif(PICTARIA_REQUIRE_SAMPLED_JPEG)
    file(READ ${CMAKE_BINARY_DIR}/SampledJpegCheck.log log)
    string(LENGTH "${log}" length)
    if(length GREATER 3000)
      math(EXPR start "${length} - 3000")
      string(SUBSTRING "${log}" ${start} -1 log)
    endif()
    message(FATAL_ERROR "The sampled JPEG reader fails its check on ${library}, and PICTARIA_REQUIRE_SAMPLED_JPEG asks for it. "
                        "The end of SampledJpegCheck.log:\n${log}")
  else()
    message(NOTICE "JPEG reader: the row reader; the sampled reader fails its check on ${library} (see SampledJpegCheck.log)")
  endif()
endfunction()
