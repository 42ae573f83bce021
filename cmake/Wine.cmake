# cmake/Wine.cmake: in the cross build for Windows, Wine runs what the build made: the
# configure-time check of the sampled JPEG reader and every test executable, through `wine-run`
# in the build folder, CMake's cross-compiling emulator. It finds the DLLs of Qt, libjpeg-turbo
# and the MinGW runtime on WINEPATH, and runs in the Wine prefix PICTARIA_WINE_PREFIX unless
# WINEPREFIX is set already.

set(PICTARIA_QT_PREFIX "" CACHE PATH "Qt for Windows (scripts/windows-deps.sh)")
set(PICTARIA_JPEG_PREFIX "" CACHE PATH "libjpeg-turbo for Windows (scripts/windows-deps.sh)")
set(PICTARIA_WINDOWS_DIST "${PROJECT_SOURCE_DIR}/build/windows" CACHE PATH
    "Where make windows leaves the program, its zip and its installer")
set(PICTARIA_WINE_PREFIX "${PICTARIA_WINDOWS_DIST}/wine" CACHE PATH "The Wine prefix the tests run in")
set(PICTARIA_HOST_BUILD "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "The host's build folder, whose end-to-end driver plays the Windows program")
if(NOT PICTARIA_QT_PREFIX OR NOT PICTARIA_JPEG_PREFIX)
  message(FATAL_ERROR "The Windows build is made by scripts/windows.sh (make windows), which sets PICTARIA_QT_PREFIX and PICTARIA_JPEG_PREFIX")
endif()

# libjpeg-turbo's headers and library are found where they are, like the system's.
list(APPEND CMAKE_FIND_ROOT_PATH "${PICTARIA_JPEG_PREFIX}")

# The MinGW runtime's DLLs: where the compiler keeps libstdc++ and libgcc, and the C library's
# folder, which holds libwinpthread.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE _winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_stdcxx_dir "${_stdcxx}" DIRECTORY)
get_filename_component(_winpthread_dir "${_winpthread}" DIRECTORY)
if(NOT EXISTS "${_stdcxx}" OR NOT EXISTS "${_winpthread}")
  message(FATAL_ERROR "The MinGW runtime DLLs were not found (${_stdcxx}, ${_winpthread})")
endif()
set(PICTARIA_MINGW_DLL_DIRS "${_stdcxx_dir};${_winpthread_dir}" CACHE INTERNAL "")

# WINEPATH: Windows paths (drive Z: is the root), separated by semicolons.
set(_wine_path "")
set(_separator "")
foreach(dir "${PICTARIA_QT_PREFIX}/bin" "${PICTARIA_JPEG_PREFIX}/bin" ${PICTARIA_MINGW_DLL_DIRS})
  string(REPLACE "/" "\\" dir "Z:${dir}")
  string(APPEND _wine_path "${_separator}${dir}")
  set(_separator ";")
endforeach()

# Qt's offscreen platform, on which the window tests run, reads fonts on Windows from one folder
# only, not from the system: it gets the faces the Linux tests see (the stand-in for MS Sans Serif
# from fonts-wine, Liberation Sans, DejaVu Sans), so the layouts are measured with the same fonts.
set(PICTARIA_TEST_FONTS "${CMAKE_BINARY_DIR}/test-fonts")
file(GLOB _fonts /usr/share/wine/fonts/ms_sans_serif.ttf /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf
                  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT _fonts)
  message(FATAL_ERROR "The test fonts (fonts-wine, fonts-liberation2, fonts-dejavu-core) are missing: scripts/setup.sh installs them")
endif()
file(MAKE_DIRECTORY "${PICTARIA_TEST_FONTS}")
file(COPY ${_fonts} DESTINATION "${PICTARIA_TEST_FONTS}")

set(PICTARIA_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
file(WRITE "${PICTARIA_WINE_RUN}" "#!/bin/sh
# Runs a program of the Windows build under Wine (written by cmake/Wine.cmake).
export WINEPATH='${_wine_path}'
export WINEPREFIX=\"\${WINEPREFIX:-${PICTARIA_WINE_PREFIX}}\"
export WINEDEBUG=\"\${WINEDEBUG:--all}\"
# A fresh prefix would offer to download Wine's .NET and HTML engines; the game needs neither.
export WINEDLLOVERRIDES=\"\${WINEDLLOVERRIDES:-mscoree,mshtml=}\"
# Wine keeps Qt's variables (QT_...) of the host from Windows programs, and passes each one set
# as WINEQT_... under its own name: the tests' QT_QPA_PLATFORM, QT_SCALE_FACTOR and the rest.
for variable in \$(env | sed -n 's/^\\(QT_[A-Za-z0-9_]*\\)=.*/\\1/p'); do
  export \"WINE\$variable=\$(printenv \"\$variable\")\"
done
export WINEQT_QPA_FONTDIR=\"\${WINEQT_QPA_FONTDIR:-${PICTARIA_TEST_FONTS}}\"
# Qt Test and Qt's messages write to the console, which Wine's process has, not to the debugger.
export WINEQT_FORCE_STDERR_LOGGING=1
exec wine \"\$@\"
")
file(CHMOD "${PICTARIA_WINE_RUN}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PICTARIA_WINE_RUN}")
