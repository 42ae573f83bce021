# cmake/WebPage.cmake: the game as a page (app/CMakeLists.txt includes it for the browser build):
# the program's files preloaded into the page's own file system, at its current folder, as they
# lie beside the program on a desktop, and in its fonts/ folder the faces the Linux build draws,
# from the browser build's root, as the Windows build ships them (app/FontsShipped.cpp registers
# them); the page (app/index.html) beside the program's script.
set(_page_files "${CMAKE_CURRENT_BINARY_DIR}/page-files")
set(_assets "${PROJECT_SOURCE_DIR}/assets")
file(GLOB_RECURSE _images CONFIGURE_DEPENDS "${_assets}/Images/*")
set(_fonts)
foreach(_face ms_sans_serif.ttf LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
  find_file(_font_${_face} ${_face} PATHS /usr/share/wine/fonts /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH)
  if(NOT _font_${_face})
    message(FATAL_ERROR "${_face}, a face the game draws, is missing (fonts-wine, fonts-liberation)")
  endif()
  list(APPEND _fonts "${_font_${_face}}")
endforeach()
add_custom_command(
  OUTPUT "${_page_files}.stamp"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${_page_files}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${_assets}/Images" "${_page_files}/Images"
  COMMAND ${CMAKE_COMMAND} -E copy "${_assets}/ReadMe.txt" "${_assets}/Quillmoor Studios.url" "${_page_files}/"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_page_files}/fonts"
  COMMAND ${CMAKE_COMMAND} -E copy ${_fonts} "${_page_files}/fonts/"
  COMMAND ${CMAKE_COMMAND} -E touch "${_page_files}.stamp"
  DEPENDS ${_images} ${_fonts} "${_assets}/ReadMe.txt" "${_assets}/Quillmoor Studios.url"
  COMMENT "The game's files for the page")
add_custom_target(page_files DEPENDS "${_page_files}.stamp")
add_dependencies(pictaria page_files)
set_property(TARGET pictaria APPEND PROPERTY LINK_DEPENDS "${_page_files}.stamp")
target_link_options(pictaria PRIVATE "SHELL:--preload-file ${_page_files}@/")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/index.html" "${CMAKE_CURRENT_BINARY_DIR}/index.html" COPYONLY)
# The runtime's exit ends the program for good (app/ProcessWeb.cpp).
target_link_options(pictaria PRIVATE -Wl,--wrap=exit)
