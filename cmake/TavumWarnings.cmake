# Warning flags shared by every target of the project.
add_library(tavum_warnings INTERFACE)
target_compile_options(tavum_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
if(TAVUM_WERROR)
  target_compile_options(tavum_warnings INTERFACE -Werror)
endif()
