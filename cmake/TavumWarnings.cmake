# Warning flags shared by every target of the project.
add_library(tavum_warnings INTERFACE)
target_compile_options(tavum_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
# clang also takes an array indexed by an unscoped enum of a signed type for a sign conversion, which
# TavumEngine does throughout (its Square, Piece and Color index its tables) and g++ does not: in the
# engine's folder that check is g++'s alone, whose dev build compiles the engine and its tests.
target_compile_options(
  tavum_warnings
  INTERFACE
    "$<$<AND:$<CXX_COMPILER_ID:Clang>,$<PATH:IS_PREFIX,${PROJECT_SOURCE_DIR}/engine,$<TARGET_PROPERTY:SOURCE_DIR>>>:-Wno-sign-conversion>"
)
if(TAVUM_WERROR)
  target_compile_options(tavum_warnings INTERFACE -Werror)
endif()
