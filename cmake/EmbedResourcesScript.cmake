# Run by lumvex_embed_resources with -P: turns the manifest's files into byte arrays.
file(STRINGS "${MANIFEST}" entries)
set(arrays "")
set(table "")
set(n 0)
foreach(entry ${entries})
  if(entry STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^([^ ]+) ([^ ]+) (.+)$" matched "${entry}")
  set(type "${CMAKE_MATCH_1}")
  set(id "${CMAKE_MATCH_2}")
  set(path "${CMAKE_MATCH_3}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "Resource ${type} ${id}: ${path} is missing")
  endif()
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char kBlob${n}[] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${type}\", ${id}, kBlob${n}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from ${MANIFEST}; do not edit.
#include \"platform/resources/Resources.h\"

namespace {
${arrays}
const BinaryResource kBlobs[] = {
${table}};
}  // namespace

HINSTANCE ${FUNCTION}()
{
    static HINSTANCE module = RegisterBinaryResources(\"${MODULE}\", kBlobs, sizeof kBlobs / sizeof kBlobs[0]);
    return module;
}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
