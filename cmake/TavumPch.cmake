# tavum_precompile(<target> <headers...>): with TAVUM_PCH, the target's sources (or, in a unity build,
# its batches) start from a precompiled copy of the given headers instead of parsing them again. Only
# headers that many of the target's files include and that change rarely belong here: the standard
# library's heavy headers, fmt, GoogleTest, the JSON layer's public headers. Each target compiles its
# own copy (g++ accepts a precompiled header only under the flags it was made with), so a target of
# one or two translation units gains nothing and is left without.
function(tavum_precompile target)
  if(NOT TAVUM_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
