# cmake/Warnings.cmake: the compiler's warnings on our own code (Qt's and libjpeg's headers are
# system headers and stay quiet). PICTARIA_WERROR makes each of them an error, deprecation
# warnings included, so that nothing a newer Qt deprecates slips in; `make check` turns it on,
# the packager's build never does.
add_compile_options(-Wall -Wextra -Wpedantic)
option(PICTARIA_WERROR "Treat every warning, deprecation warnings included, as an error" OFF)
if(PICTARIA_WERROR)
  add_compile_options(-Werror)
endif()
