# Run by ctest when it starts (through the test directory's TEST_INCLUDE_FILES), once for every
# test executable that was built since its entries were last written: lists the executable's
# cases and writes the ctest entries that run them in groups.
#
# A process of a sanitized test executable costs far more to start and end than most of its
# cases take, so an entry runs a whole test suite, or a slice of a large one, in one process.
# The on-screen suites of an executable (named "...OnScreen..." or "...OnX11...") run together in
# as few entries as their length allows, so that their cases share the private X servers that
# each entry's process starts. A failure still names its case: gtest prints each case it runs
# and each that failed.
#
# Variables: LUMVEX_EXECUTABLE, LUMVEX_PREFIX (the entries' prefix), LUMVEX_CTEST_FILE (written),
# LUMVEX_TIMEOUT (seconds an entry may run), LUMVEX_WORKING_DIRECTORY, LUMVEX_REPORT_FOLDER (where
# each entry leaves gtest's XML report of its cases, named after the entry with "~" for "/", for
# scripts/case-summary).

# Cases in one entry at most: with the cases' usual length a slice stays well under a minute,
# and a large suite still spreads over the cores.
set(lumvex_cases_per_entry 24)
# On-screen cases in one entry at most: each starts the program under test on its X server and
# takes several seconds alone, many times that while every core runs other entries, so the
# on-screen suites of an executable are packed, whole, into entries of about this many cases.
set(lumvex_on_screen_cases_per_entry 4)

execute_process(
  COMMAND "${LUMVEX_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${LUMVEX_WORKING_DIRECTORY}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${LUMVEX_EXECUTABLE} --gtest_list_tests failed (${listed}):\n${listing}${listing_errors}")
endif()

# The listing's lines: "Suite." (perhaps followed by "  # TypeParam = ...") then "  Case"
# (perhaps followed by "  # GetParam() = ..."). Values may hold anything, so only names are kept.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# ctest includes this file once for every executable in one scope, so the cases' variables are
# named after the executable's prefix as well as the suite, and cleared at the end: a suite of
# the same name in an executable listed earlier (Profile, DiscNames, Shortcuts) would otherwise
# take this one's cases, and this executable's suite would get no entry.
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ #]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_")
      string(MAKE_C_IDENTIFIER "${LUMVEX_PREFIX}.${suite}" key)
      if(NOT DEFINED cases_${key})
        list(APPEND suites "${suite}")
        set(cases_${key} "")
      endif()
      list(APPEND cases_${key} "${case}")
    endif()
  endif()
endforeach()

set(script "")
# cost: how long the entry is expected to take, in any unit. Without the times of an earlier run
# in this tree, ctest starts the entries of highest cost first, so that a long entry does not
# start last and leave the other cores idle at the end of the run.
macro(lumvex_add_entry entry_name filter cost)
  string(REPLACE "/" "~" report "${entry_name}")
  string(APPEND script "add_test([==[${entry_name}]==] [==[${LUMVEX_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==] "
                       "[==[--gtest_output=xml:${LUMVEX_REPORT_FOLDER}/${report}.xml]==])\n")
  string(APPEND script "set_tests_properties([==[${entry_name}]==] PROPERTIES TIMEOUT ${LUMVEX_TIMEOUT} "
                       "COST ${cost} WORKING_DIRECTORY [==[${LUMVEX_WORKING_DIRECTORY}]==])\n")
endmacro()

# The on-screen groups: each a filter of whole suites ("A.*:B.*") and its number of cases.
set(on_screen_groups "")
set(on_screen_counts "")
set(on_screen_filter "")
set(on_screen_cases 0)
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${LUMVEX_PREFIX}.${suite}" key)
  set(cases ${cases_${key}})
  list(LENGTH cases count)
  if(suite MATCHES "OnScreen|OnX11")
    math(EXPR together "${on_screen_cases} + ${count}")
    if(on_screen_filter AND together GREATER lumvex_on_screen_cases_per_entry)
      list(JOIN on_screen_filter ":" joined)
      list(APPEND on_screen_groups "${joined}")
      list(APPEND on_screen_counts ${on_screen_cases})
      set(on_screen_filter "")
      set(on_screen_cases 0)
    endif()
    list(APPEND on_screen_filter "${suite}.*")
    math(EXPR on_screen_cases "${on_screen_cases} + ${count}")
  elseif(count LESS_EQUAL lumvex_cases_per_entry)
    lumvex_add_entry("${LUMVEX_PREFIX}.${suite}" "${suite}.*" ${count})
  else()
    # Slices of nearly equal size, in the suite's order, so that neighbouring cases (which
    # often share a fixture's cost) stay together.
    math(EXPR slices "(${count} + ${lumvex_cases_per_entry} - 1) / ${lumvex_cases_per_entry}")
    set(first 0)
    foreach(slice RANGE 1 ${slices})
      math(EXPR last "(${count} * ${slice}) / ${slices}")
      math(EXPR cost "${last} - ${first}")
      set(filter "")
      while(first LESS last)
        list(GET cases ${first} case)
        list(APPEND filter "${suite}.${case}")
        math(EXPR first "${first} + 1")
      endwhile()
      list(JOIN filter ":" filter)
      lumvex_add_entry("${LUMVEX_PREFIX}.${suite}.${slice}of${slices}" "${filter}" ${cost})
    endforeach()
  endif()
endforeach()
if(on_screen_filter)
  list(JOIN on_screen_filter ":" joined)
  list(APPEND on_screen_groups "${joined}")
  list(APPEND on_screen_counts ${on_screen_cases})
endif()
# One group is "<prefix>.OnScreen"; more are "<prefix>.OnScreen.<k>of<n>".
list(LENGTH on_screen_groups groups)
if(groups GREATER 0)
  math(EXPR last_group "${groups} - 1")
  foreach(index RANGE 0 ${last_group})
    list(GET on_screen_groups ${index} filter)
    list(GET on_screen_counts ${index} count)
    # An on-screen case starts the program under test on its X server: about ten others' time.
    math(EXPR cost "${count} * 10")
    if(groups EQUAL 1)
      lumvex_add_entry("${LUMVEX_PREFIX}.OnScreen" "${filter}" ${cost})
    else()
      math(EXPR number "${index} + 1")
      lumvex_add_entry("${LUMVEX_PREFIX}.OnScreen.${number}of${groups}" "${filter}" ${cost})
    endif()
  endforeach()
endif()

file(WRITE "${LUMVEX_CTEST_FILE}" "${script}")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${LUMVEX_PREFIX}.${suite}" key)
  unset(cases_${key})
endforeach()
