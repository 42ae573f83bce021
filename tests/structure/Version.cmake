# tests/structure/Version.cmake: every text that names the program's version names the one set by
# project() in CMakeLists.txt: the read-me beside the program, the manual page, and the newest
# entry of debian/changelog, which stays written by hand as Debian expects.
#   cmake -DVERSION=<the project version> -DSOURCE_DIR=<the source tree> -P Version.cmake
cmake_minimum_required(VERSION 3.25)

function(differs file found wanted)
  message(SEND_ERROR "${file}: \"${found}\" where \"${wanted}\" belongs")
endfunction()

foreach(file assets/ReadMe.txt debian/pictaria.6)
  file(READ ${SOURCE_DIR}/${file} text)
  string(REGEX MATCHALL "Pictaria [0-9]+(\\.[0-9]+)+" named "${text}")
  if(NOT named)
    message(SEND_ERROR "${file} names no version of Pictaria")
  endif()
  string(REGEX MATCHALL "file version [0-9]+(\\.[0-9]+)+" files "${text}")
  foreach(found ${named})
    if(NOT found STREQUAL "Pictaria ${VERSION}")
      differs(${file} "${found}" "Pictaria ${VERSION}")
    endif()
  endforeach()
  foreach(found ${files})
    if(NOT found STREQUAL "file version ${VERSION}.0")
      differs(${file} "${found}" "file version ${VERSION}.0")
    endif()
  endforeach()
endforeach()

# The newest entry comes first; its upstream version is what stands between an epoch ("1:")
# and a Debian revision ("-1").
file(STRINGS ${SOURCE_DIR}/debian/changelog entry LIMIT_COUNT 1)
if(entry MATCHES "^pictaria \\(([0-9]+:)?([^ )]+)\\) ")
  string(REGEX REPLACE "-[^-]*$" "" upstream "${CMAKE_MATCH_2}")
  if(NOT upstream STREQUAL VERSION)
    differs(debian/changelog "${entry}" "pictaria (${VERSION}...)")
  endif()
else()
  message(SEND_ERROR "debian/changelog: the first line is not an entry of pictaria: ${entry}")
endif()
message(STATUS "checked the version ${VERSION} in the read-me, the manual page and debian/changelog")
