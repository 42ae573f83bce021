# Installation: the program in bin/, everything it reads at run time in one data folder, and on
# freedesktop systems a menu entry that starts the program in that folder, the icon in the
# hicolor theme and AppStream metadata. The prefix is the usual CMAKE_INSTALL_PREFIX, and
# `cmake --install --prefix` may change it at install time: files that hold an absolute path
# are written then, not when the build is configured.
#
# Also the Windows version record and icon resource of the program (pictaria.rc), written here
# on every platform so that the install test can check it, compiled in only for Windows.

include(GNUInstallDirs)

set(PICTARIA_APP_ID "com.quillmoorstudios.Pictaria")
set(PICTARIA_COMPANY "Quillmoor Studios")
set(PICTARIA_WEB_ADDRESS "www.quillmoorstudios.com")
set(PICTARIA_COPYRIGHT_YEAR 2026)
set(PICTARIA_RELEASE_DATE 2026-12-15)

# The program looks for Images/, ReadMe.txt and the web shortcut in its current directory, so
# they are installed together in one folder, and the menu entry starts the program there.
if(WIN32)
  set(_pictaria_default_data_dir "${CMAKE_INSTALL_BINDIR}")
else()
  set(_pictaria_default_data_dir "${CMAKE_INSTALL_DATADIR}/pictaria")
endif()
set(PICTARIA_DATA_DIR "${_pictaria_default_data_dir}" CACHE STRING
    "Folder of the pictures, ReadMe.txt and the web shortcut, relative to the prefix or absolute")

# A distribution's layout may keep the program out of the command path and add a command that
# starts it in the data folder (Debian's games: -DPICTARIA_PROGRAM_DIR=lib/games/pictaria
# -DPICTARIA_COMMAND_DIR=games -DPICTARIA_DATA_DIR=share/games/pictaria); the menu entry then
# starts that command.
set(PICTARIA_PROGRAM_DIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Folder of the program, relative to the prefix or absolute")
set(PICTARIA_COMMAND_DIR "" CACHE STRING
    "Folder of a `pictaria` command that starts the program in its data folder; empty for none")

set(_pictaria_assets "${PROJECT_SOURCE_DIR}/assets")

install(TARGETS pictaria RUNTIME DESTINATION "${PICTARIA_PROGRAM_DIR}")
install(DIRECTORY "${_pictaria_assets}/Images" DESTINATION "${PICTARIA_DATA_DIR}")
install(FILES "${_pictaria_assets}/ReadMe.txt" "${_pictaria_assets}/Quillmoor Studios.url"
        DESTINATION "${PICTARIA_DATA_DIR}")

if(UNIX AND NOT APPLE)
  # The menu entry holds the absolute paths of the program and the data folder under the final
  # prefix (without DESTDIR, which only stages the files).
  set(_pictaria_desktop "${CMAKE_CURRENT_BINARY_DIR}/install/${PICTARIA_APP_ID}.desktop")
  if(PICTARIA_COMMAND_DIR)
    set(_pictaria_command "${CMAKE_CURRENT_BINARY_DIR}/install/pictaria")
    install(CODE "
      set(PICTARIA_COMMAND_OUTPUT \"${_pictaria_command}\")
      set(PICTARIA_PROGRAM_DIR \"${PICTARIA_PROGRAM_DIR}\")
      set(PICTARIA_DATA_DIR \"${PICTARIA_DATA_DIR}\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/WriteCommand.cmake\")
    ")
    install(PROGRAMS "${_pictaria_command}" DESTINATION "${PICTARIA_COMMAND_DIR}")
    set(_pictaria_menu_dir "${PICTARIA_COMMAND_DIR}")
  else()
    set(_pictaria_menu_dir "${PICTARIA_PROGRAM_DIR}")
  endif()
  install(CODE "
    set(PICTARIA_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/pictaria.desktop.in\")
    set(PICTARIA_DESKTOP_OUTPUT \"${_pictaria_desktop}\")
    set(PICTARIA_BIN_DIR \"${_pictaria_menu_dir}\")
    set(PICTARIA_DATA_DIR \"${PICTARIA_DATA_DIR}\")
    set(PICTARIA_APP_ID \"${PICTARIA_APP_ID}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/WriteDesktopEntry.cmake\")
  ")
  install(FILES "${_pictaria_desktop}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

  configure_file("${PROJECT_SOURCE_DIR}/cmake/pictaria.metainfo.xml.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/install/${PICTARIA_APP_ID}.metainfo.xml" @ONLY)
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/install/${PICTARIA_APP_ID}.metainfo.xml"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

  # PNGs made by assets/make_assets.py, already laid out as the theme wants them.
  install(DIRECTORY "${_pictaria_assets}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
endif()

# The Windows version record: the project's version as the product version and, with a fourth
# part 0, as the file version; U.S. English with code page 1252; and the application icon
# resource MAINICON.
set(PICTARIA_ICON_FILE "${_pictaria_assets}/MAINICON.ico")
configure_file("${PROJECT_SOURCE_DIR}/cmake/pictaria.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/pictaria.rc" @ONLY)
if(WIN32)
  target_sources(pictaria PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/pictaria.rc")
endif()
