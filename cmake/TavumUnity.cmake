# tavum_unity(<target>): with TAVUM_UNITY, the target's sources compile in batches of a few files each,
# which saves the cost of parsing the same heavy headers (GoogleTest, the JSON layer, Asio) once per
# file. Each batch is one translation unit, so names in anonymous namespaces must differ across the
# files of a target, and a test that names another library's namespace which also exists inside its own
# (usi:: beside tavum::shogi::usi, testing:: beside tavum::testing) spells it from the root (::usi::).
function(tavum_unity target)
  if(NOT TAVUM_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes its sources as if they were headers, so g++ reports every type of a file's own
    # anonymous namespace used by another of its types as "uses the anonymous namespace", which is true
    # only of headers shared between translation units.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
