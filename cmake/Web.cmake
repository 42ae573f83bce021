# cmake/Web.cmake: the browser build (make web, scripts/web.sh), by emscripten against Qt for
# WebAssembly, both from Debian 13's packages; the game's own code is the same, what differs has
# a source of its own per concern (pictures/readers/Readers.cmake, app/CMakeLists.txt).

# The game reports errors by exceptions, which emscripten compiles out unless asked; its modal
# boxes, forms and the picker wait in nested event loops, which a browser's one thread can run
# only with Asyncify. A program that ends ends its runtime with it (Exit ends the game for good,
# and a test's status is node's). These go into the flags CMake's own checks use too, so that the
# sampled JPEG reader's configure-time check runs as the game does, and its status counts.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions")
string(APPEND CMAKE_C_FLAGS " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fexceptions -sASYNCIFY -sEXIT_RUNTIME=1")

# Debian's Qt leaves Qt's plugins out of a static program unless told; the program needs its
# platform plugin.
set(QT_SKIP_AUTO_PLUGIN_INCLUSION OFF)

# What node runs (the unit suites, the sampled reader's check) sees this machine's files, as a
# program of the desktop does: the tests write their pictures to a temporary folder and read the
# shipped ones from the source tree.
set(PICTARIA_NODE_LINK_OPTIONS -sNODERAWFS=1 "SHELL:-s MAXIMUM_MEMORY=4GB"
    "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/WebNode.js")
