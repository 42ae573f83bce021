# Included by the install script when `cmake --install` runs, once the prefix is known: writes
# the menu entry from its template with the absolute paths of the program and its data folder.
#
# In: CMAKE_INSTALL_PREFIX (the final prefix), PICTARIA_DESKTOP_TEMPLATE, PICTARIA_DESKTOP_OUTPUT,
# PICTARIA_BIN_DIR and PICTARIA_DATA_DIR (relative to the prefix or absolute), PICTARIA_APP_ID.

function(_pictaria_full_path dir out)
  if(IS_ABSOLUTE "${dir}")
    set(path "${dir}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

_pictaria_full_path("${PICTARIA_BIN_DIR}" bin_dir)
_pictaria_full_path("${PICTARIA_DATA_DIR}" data_dir)
set(program "${bin_dir}/pictaria")

foreach(path IN ITEMS "${program}" "${data_dir}")
  if(path MATCHES "[\n\r\t]")
    message(FATAL_ERROR "A menu entry cannot hold a path with a line break or tab: ${path}")
  endif()
endforeach()

# Path= is a plain string value: only the backslash needs escaping.
string(REPLACE "\\" "\\\\" PICTARIA_DESKTOP_PATH "${data_dir}")

# Exec= is a command line: a path with any character outside the safe set goes in double quotes,
# inside which " ` $ and \ take a backslash; then, being a string value, every backslash is
# doubled, and % is doubled as it starts a field code.
if(program MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  set(exec "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${program}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" PICTARIA_DESKTOP_EXEC "${exec}")

configure_file("${PICTARIA_DESKTOP_TEMPLATE}" "${PICTARIA_DESKTOP_OUTPUT}" @ONLY)
