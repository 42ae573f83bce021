# Included by the install script when `cmake --install` runs, once the prefix is known: writes the
# `pictaria` command, which starts the program in its data folder with the arguments it was given.
#
# In: CMAKE_INSTALL_PREFIX (the final prefix), PICTARIA_COMMAND_OUTPUT, PICTARIA_PROGRAM_DIR and
# PICTARIA_DATA_DIR (relative to the prefix or absolute).

# A path in single quotes for the shell: a single quote inside becomes '\''.
function(_pictaria_quoted dir name out)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  if(name)
    cmake_path(APPEND dir "${name}")
  endif()
  string(REPLACE "'" "'\\''" dir "${dir}")
  set(${out} "'${dir}'" PARENT_SCOPE)
endfunction()

_pictaria_quoted("${PICTARIA_DATA_DIR}" "" data_dir)
_pictaria_quoted("${PICTARIA_PROGRAM_DIR}" pictaria program)

file(WRITE "${PICTARIA_COMMAND_OUTPUT}" "#!/bin/sh
# Starts Pictaria in its data folder, where it finds its pictures and overlays; the arguments
# pass through unchanged and the exit status is the program's own.
cd ${data_dir} || exit 1
exec ${program} \"$@\"
")
