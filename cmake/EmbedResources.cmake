# lumvex_embed_resources(target MODULE name FUNCTION name MANIFEST lines...)
# Compiles files into the target as the binary resources of a module (platform/resources).
# Each manifest entry is "TYPE ID PATH" (PATH may be a generator expression, so a file the
# build makes, such as a program, can be one). The generated source defines
# `HINSTANCE <FUNCTION>()`, which registers the blobs once and returns the module's handle.
# The source is written again whenever a listed file changes.
function(lumvex_embed_resources target)
  cmake_parse_arguments(ARG "" "MODULE;FUNCTION" "MANIFEST;DEPENDS" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_FUNCTION}")
  string(JOIN "\n" lines ${ARG_MANIFEST})
  file(GENERATE OUTPUT "${base}.manifest" CONTENT "${lines}\n")
  set(files "")
  foreach(entry ${ARG_MANIFEST})
    string(REGEX REPLACE "^[^ ]+ [^ ]+ " "" path "${entry}")
    list(APPEND files "${path}")
  endforeach()
  add_custom_command(
    OUTPUT "${base}.cpp"
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${base}.manifest -DOUTPUT=${base}.cpp -DMODULE=${ARG_MODULE}
            -DFUNCTION=${ARG_FUNCTION} -P "${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake"
    DEPENDS ${files} ${ARG_DEPENDS} "${base}.manifest" "${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake"
    COMMENT "Embedding the resources of ${ARG_MODULE}"
    VERBATIM)
  target_sources(${target} PRIVATE "${base}.cpp")
endfunction()
