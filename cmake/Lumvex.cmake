# One library target per folder, named after its path ("platform/base" -> platform_base).
# Sources are every .cpp directly in the folder; the folder's tests are every .cpp in
# <folder>/tests, built into one executable whose test cases are registered with ctest.

# Seconds one ctest entry (a suite or a slice of one) may run.
set(LUMVEX_TEST_TIMEOUT 300)

# lumvex_register_tests(executable name): the executable's cases become ctest entries
# "<name>.<Suite>" (a large suite in slices "<name>.<Suite>.<k>of<n>", the on-screen suites
# together as "<name>.OnScreen"), each running its cases in one process; see
# LumvexTestGroups.cmake. The cases are listed when ctest starts rather than at build time,
# where the sanitizers would make every listing of every rebuilt executable slow, and only
# again once the executable is rebuilt.
function(lumvex_register_tests executable name)
  set(entries "${CMAKE_CURRENT_BINARY_DIR}/${executable}_entries.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${executable}_include.cmake")
  set(script "${CMAKE_SOURCE_DIR}/cmake/LumvexTestGroups.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[$<TARGET_FILE:${executable}>]==])
  if(NOT EXISTS [==[${entries}]==] OR [==[$<TARGET_FILE:${executable}>]==] IS_NEWER_THAN [==[${entries}]==]
     OR [==[${script}]==] IS_NEWER_THAN [==[${entries}]==])
    set(LUMVEX_EXECUTABLE [==[$<TARGET_FILE:${executable}>]==])
    set(LUMVEX_PREFIX [==[${name}]==])
    set(LUMVEX_CTEST_FILE [==[${entries}]==])
    set(LUMVEX_TIMEOUT ${LUMVEX_TEST_TIMEOUT})
    set(LUMVEX_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(LUMVEX_REPORT_FOLDER [==[${CMAKE_BINARY_DIR}/Testing/cases]==])
    include([==[${script}]==])
  endif()
  include([==[${entries}]==])
else()
  add_test([==[${name}.NOT_BUILT]==] [==[${name}.NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  get_target_property(sources ${executable} SOURCES)
  lumvex_test_units(${executable} sources ${sources})
  set_property(TARGET ${executable} PROPERTY SOURCES ${sources})
endfunction()

# lumvex_test_sources(executable sources...): test sources of another folder (a sub-folder's
# tests, a shared test helper) added to a test executable, compiled as its own are.
function(lumvex_test_sources executable)
  lumvex_test_units(${executable} sources ${ARGN})
  target_sources(${executable} PRIVATE ${sources})
endfunction()

# A test source's own code is a small part of its compile: the headers it includes and what the
# test macros expand to are most of it. Compiled a few to a unit, the test sources of the tree
# take about a third of the time they take one by one at eight to a unit, and a cold build of the
# whole test tree about a fifth less again at 32 test sources and 16 library sources to a unit.
# 0 or 1 compiles each by itself (an edit then recompiles that source alone).
set(LUMVEX_TEST_UNIT_SIZE 32 CACHE STRING "Test sources of an executable compiled together as one unit")
# lumvex_unit_list(var file): the lines of cmake/<file> that are not comments: sources kept out of
# the first units (paths from the source tree, each with its round); the tree is configured again
# when the list changes.
function(lumvex_unit_list var file)
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/${file} lines REGEX "^[^#]")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/cmake/${file})
  set(${var} ${lines} PARENT_SCOPE)
endfunction()
lumvex_unit_list(LUMVEX_TESTS_COMPILED_ALONE TestsCompiledAlone.txt)

# lumvex_test_units(executable out sources...): the sources, with the test sources among them
# (<folder>/tests/*.cpp) gathered into units of LUMVEX_TEST_UNIT_SIZE.
function(lumvex_test_units executable out)
  lumvex_units(${executable} kept test-units "(^|/)tests/[^/]+\\.cpp$" ${LUMVEX_TEST_UNIT_SIZE}
    "${LUMVEX_TESTS_COMPILED_ALONE}" ${ARGN})
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# lumvex_units(target out folder pattern size listed sources...): the sources, with those whose
# path from the source tree matches the pattern gathered into units of size: generated sources in
# <build>/<folder> that include them by their path in the source tree (so that every clone compiles
# the same text, which the compiler cache shares). A source the list names with a number N joins
# units of the others it names with N (their names would meet those of sources in the first
# units); one it names alone compiles by itself.
function(lumvex_units target out folder pattern size listed)
  foreach(entry IN LISTS listed)
    if(entry MATCHES "^([^ ]+) +([0-9]+)$")
      set(round_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    else()
      set(round_${entry} 0)
    endif()
  endforeach()
  set(kept "")
  set(rounds "")
  foreach(source IN LISTS ARGN)
    set(path ${source})
    if(NOT IS_ABSOLUTE ${path})
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${path})
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    set(round 1)
    if(DEFINED round_${relative})
      set(round ${round_${relative}})
    endif()
    if(size GREATER 1 AND relative MATCHES "${pattern}" AND NOT round EQUAL 0)
      list(APPEND joined_${round} ${relative})
      list(APPEND rounds ${round})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES rounds)
  list(SORT rounds COMPARE NATURAL)
  get_property(made GLOBAL PROPERTY LUMVEX_UNITS_${target})
  if(NOT made)
    set(made 0)
  endif()
  foreach(round IN LISTS rounds)
    set(joined ${joined_${round}})
    list(LENGTH joined count)
    if(count LESS 2)
      list(APPEND kept ${CMAKE_SOURCE_DIR}/${joined})
      continue()
    endif()
    list(SORT joined)
    set(content "")
    set(inUnit 0)
    foreach(source IN LISTS joined)
      string(APPEND content "#include \"${source}\"\n")
      math(EXPR inUnit "${inUnit} + 1")
      math(EXPR count "${count} - 1")
      if(inUnit EQUAL size OR count EQUAL 0)
        math(EXPR made "${made} + 1")
        set(unit ${CMAKE_BINARY_DIR}/${folder}/${target}_${made}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT "// Generated: sources of ${target} compiled as one unit.\n${content}")
        list(APPEND kept ${unit})
        set(content "")
        set(inUnit 0)
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY LUMVEX_UNITS_${target} ${made})
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# The sanitized test tree compiles a library's sources a few to a unit too: a cold build there
# spends most of its time reading the same headers again for every source, and an empty compiler
# cache on a new machine must still build it inside CI's limit. The Release and thread-checking
# trees compile each source by itself, as the programs are shipped.
if(LUMVEX_SANITIZE)
  set(LUMVEX_SOURCE_UNIT_SIZE 16 CACHE STRING "Library sources compiled together as one unit")
else()
  set(LUMVEX_SOURCE_UNIT_SIZE 1 CACHE STRING "Library sources compiled together as one unit")
endif()
lumvex_unit_list(LUMVEX_SOURCES_COMPILED_ALONE SourcesCompiledAlone.txt)

# lumvex_source_units(library out sources...): the library's own sources gathered into units of
# LUMVEX_SOURCE_UNIT_SIZE.
function(lumvex_source_units library out)
  lumvex_units(${library} kept source-units "\\.cpp$" ${LUMVEX_SOURCE_UNIT_SIZE}
    "${LUMVEX_SOURCES_COMPILED_ALONE}" ${ARGN})
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# lumvex_join_remaining_sources(directory): the sources of the targets of the folder and its
# sub-folders that no function above gathered (the plug-ins and the tests that build their
# sources in, the test helpers, the programs, sources a folder adds from its sub-folders), in
# units as a library's own sources are; test sources, generated sources and the targets that Qt's
# meta-object compiler reads stay as they are. Called once, after every folder is read.
function(lumvex_join_remaining_sources directory)
  if(NOT LUMVEX_SOURCE_UNIT_SIZE GREATER 1)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(others "")
    set(candidates "")
    file(RELATIVE_PATH builtUnder ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    foreach(source IN LISTS sources)
      set(relative "")
      if(NOT source MATCHES "^\\$<")
        set(path ${source})
        if(NOT IS_ABSOLUTE ${path})
          set(path ${folder}/${path})
        endif()
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      endif()
      if(relative MATCHES "\\.cpp$" AND NOT relative MATCHES "^\\.\\./|(^|/)tests/"
         AND NOT (builtUnder AND relative MATCHES "^${builtUnder}/"))
        list(APPEND candidates ${path})
      else()
        list(APPEND others ${source})
      endif()
    endforeach()
    list(LENGTH candidates count)
    if(count LESS 2)
      continue()
    endif()
    lumvex_source_units(${target} joined ${candidates})
    set_property(TARGET ${target} PROPERTY SOURCES ${others} ${joined})
    # The units name the sources by their path in the source tree.
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endforeach()
  get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    lumvex_join_remaining_sources(${folder})
  endforeach()
endfunction()

# Under the sanitizers only these libraries are optimised (lightly): the catalogue's engine and
# tables, whose record loops under AddressSanitizer set the pace of the catalogue, backup,
# exchange and search tests at -O0 (twice as slow there), the pixel loops of the imaging library
# and of the slide show, and the plug-ins, which decode and encode the tests' pictures.
set(LUMVEX_OPTIMISED_UNDER_SANITIZERS platform_xbase catalogue_tables catalogue_operations catalogue_service
  imaging slideshow)

# lumvex_optimised_under_sanitizers(target): the target's own sources at -O1 in the sanitized tree.
function(lumvex_optimised_under_sanitizers target)
  if(LUMVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

function(lumvex_target_name out dir)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  string(REPLACE "/" "_" name ${rel})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# lumvex_library([DEPS targets...] [PRIVATE_DEPS targets...])
function(lumvex_library)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  lumvex_target_name(name ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    lumvex_source_units(${name} sources ${sources})
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(name IN_LIST LUMVEX_OPTIMISED_UNDER_SANITIZERS)
      lumvex_optimised_under_sanitizers(${name})
    endif()
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  lumvex_tests(${name} ${ARG_TEST_DEPS})
endfunction()

# Builds <folder>/tests/*.cpp into <name>_tests, linked with the library and the
# shared test main (private HOME, XDG folders, settings stores, offscreen Qt);
# LUMVEX_TEST_DATA_DIR names the folder's fixture files.
function(lumvex_tests name)
  if(NOT LUMVEX_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_link_libraries(${name}_tests PRIVATE ${name} testsupport ${ARGN})
  # Fixture files live beside the tests, in <folder>/tests/data.
  lumvex_path_definitions(${name}_tests LUMVEX_TEST_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  lumvex_register_tests(${name}_tests ${name})
endfunction()

# lumvex_window_system_exports(target): the executable exports the window-system calls that the
# delivered shared libraries take from the program they run in (cmake/WindowSystemExports.list):
# the programs and the tests that load DesktopGrab.
function(lumvex_window_system_exports target)
  set(list ${CMAKE_SOURCE_DIR}/cmake/WindowSystemExports.list)
  target_link_options(${target} PRIVATE -Wl,--dynamic-list=${list})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()

# lumvex_path_definitions(target NAME path [NAME path ...])
# Gives the target's sources each NAME as a C string holding the path (generator expressions
# such as $<TARGET_FILE:...> are allowed). A path written into a -D option would make every
# compile of the target differ between two clones of the tree, so the compiler cache could
# reuse none of them; here the paths live in one generated source, and the sources see only a
# force-included header of names, the same in every clone. NAME is an array, not a literal:
# join it with std::string, never by writing a literal beside it.
function(lumvex_path_definitions target)
  get_property(count GLOBAL PROPERTY LUMVEX_PATHS_${target})
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY LUMVEX_PATHS_${target} ${count})
  set(base "${CMAKE_BINARY_DIR}/paths/${target}_${count}")
  set(header "// Generated by lumvex_path_definitions(): the names only; the paths are in ${target}_${count}.cpp.
#pragma once
#ifdef __cplusplus
extern \"C\" {
#endif
")
  set(source "// Generated by lumvex_path_definitions().
extern \"C\" {
")
  set(defines "")
  while(ARGN)
    list(POP_FRONT ARGN name path)
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(APPEND header "extern const char lumvex_path_${name}[];\n")
    string(APPEND source "extern const char lumvex_path_${name}[];\nconst char lumvex_path_${name}[] = \"${path}\";\n")
    string(APPEND defines "#define ${name} lumvex_path_${name}\n")
  endwhile()
  string(APPEND header "#ifdef __cplusplus\n}\n#endif\n${defines}")
  string(APPEND source "}\n")
  file(GENERATE OUTPUT "${base}.h" CONTENT "${header}")
  file(GENERATE OUTPUT "${base}.cpp" CONTENT "${source}")
  target_sources(${target} PRIVATE "${base}.cpp")
  target_compile_options(${target} PRIVATE "SHELL:-include ${base}.h")
endfunction()

# lumvex_plugin(name SOURCES files... [OUTPUT_NAME file name without ".zpm"]
#               [OUTPUT_DIRECTORY folder] [DESCRIPTION text] [DEFINITIONS defs...])
# A plug-in module: a shared object named "<OUTPUT_NAME>.zpm" that exports only what its
# sources mark for export, links the plug-in interface and nothing of the host. Real plug-ins
# go to ${LUMVEX_PLUGIN_DIR} and carry the suite's version note (the description, else the
# output name, as FileDescription); test plug-ins name a test folder of their own.
function(lumvex_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;OUTPUT_DIRECTORY;DESCRIPTION" "SOURCES;DEFINITIONS" ${ARGN})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${name})
  endif()
  set(installed FALSE)
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(installed TRUE)
    set(ARG_OUTPUT_DIRECTORY ${LUMVEX_PLUGIN_DIR})
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".zpm"
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE -fvisibility=hidden)
  # Symbols of static libraries linked in stay hidden too, and so do the template instances
  # that the C++ library's headers mark for export.
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/PlugInExports.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/PlugInExports.map)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_link_libraries(${name} PRIVATE plugins_interface)
  lumvex_optimised_under_sanitizers(${name})
  if(installed)
    if(NOT ARG_DESCRIPTION)
      set(ARG_DESCRIPTION ${ARG_OUTPUT_NAME})
    endif()
    lumvex_suite_version_note(${name} "${ARG_DESCRIPTION}" ${ARG_OUTPUT_NAME}.zpm)
    lumvex_install_module(${name} PlugIns)
  endif()
endfunction()

# lumvex_version_note(target FILE_VERSION a.b.c.d [PRODUCT_VERSION a.b.c.d]
#                     TRANSLATIONS language code-page ... STRINGS key name value ...)
# Gives a program or module the version information that a file of ours carries: an ELF note
# ".note.lumvex.version" (readelf -n shows it) holding the two versions, the translations
# (pairs of C++ numbers, as 0x0404 950) and the strings (triples: the translation's key of
# eight lower-case hexadecimal digits, as 040403b6, the name and the value).
function(lumvex_version_note target)
  cmake_parse_arguments(ARG "" "FILE_VERSION;PRODUCT_VERSION" "TRANSLATIONS;STRINGS" ${ARGN})
  if(NOT ARG_PRODUCT_VERSION)
    set(ARG_PRODUCT_VERSION ${ARG_FILE_VERSION})
  endif()
  string(REPLACE "." ", " file_version "${ARG_FILE_VERSION}")
  string(REPLACE "." ", " product_version "${ARG_PRODUCT_VERSION}")
  list(JOIN ARG_TRANSLATIONS ", " translations)
  set(strings "\"\"")
  foreach(text IN LISTS ARG_STRINGS)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(APPEND strings "\n    \"${text}\" \"\\0\"")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT
"// Generated by lumvex_version_note().
#include \"platform/modules/ModuleNotes.h\"

// Clang's AddressSanitizer would put a guard zone after the note, inside its section, where
// readers of the notes take it for a broken note.
#if defined(__clang__)
#define LUMVEX_NOTE_UNGUARDED __attribute__((no_sanitize(\"address\")))
#else
#define LUMVEX_NOTE_UNGUARDED
#endif

namespace {
constexpr std::uint16_t kFileVersion[] = {${file_version}};
constexpr std::uint16_t kProductVersion[] = {${product_version}};
constexpr std::uint16_t kTranslations[] = {${translations}};
[[gnu::section(\".note.lumvex.version\"), gnu::used, gnu::aligned(4)]] LUMVEX_NOTE_UNGUARDED
const auto kVersionNote = modules::MakeVersionNote(kFileVersion, kProductVersion, kTranslations, ${strings});
}  // namespace
" @ONLY)
  target_sources(${target} PRIVATE ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# The version of the suite that its programs and plug-ins carry.
set(LUMVEX_SUITE_VERSION 7.0.0.0)

# lumvex_suite_version_note(target description file-name)
# The suite's version information on one of its programs or plug-ins: one translation,
# Traditional Chinese in UTF-8, with the company, product, version, description and file names.
function(lumvex_suite_version_note target description file_name)
  set(key 0404fde9)
  lumvex_version_note(${target} FILE_VERSION ${LUMVEX_SUITE_VERSION}
    TRANSLATIONS 0x0404 65001
    STRINGS ${key} CompanyName "Qor Systems" ${key} ProductName "Lumvex" ${key} ProductVersion "${LUMVEX_SUITE_VERSION}"
            ${key} FileVersion "${LUMVEX_SUITE_VERSION}" ${key} FileDescription "${description}"
            ${key} OriginalFilename "${file_name}")
endfunction()

# lumvex_layout_module(name SOURCES files... [OUTPUT_NAME file name without ".so"]
#                      [OUTPUT_DIRECTORY folder])
# A page or tool library of the print-layout engine: "<OUTPUT_NAME>.so" in the Layout folder
# beside the programs (or the folder given, for test libraries), over the shared engine,
# exporting only the page and tool functions.
function(lumvex_layout_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${name})
  endif()
  set(installed FALSE)
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(installed TRUE)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/Layout)
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/LayoutExports.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/LayoutExports.map)
  target_link_libraries(${name} PRIVATE printlayout_engine)
  if(installed)
    lumvex_install_module(${name} Layout)
  endif()
endfunction()
