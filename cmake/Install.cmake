# Where an installation puts the suite, below its prefix (cmake --install <tree> --prefix P):
#
#   lib/lumvex            the programs with their shared libraries, PlugIns/ and Layout/, and the
#                         HighMAT module: everything the programs find beside themselves
#   bin                   links to the programs a user starts
#   share/lumvex          the data files: modules::DataFolder() finds them from lib/lumvex; a
#                         build tree keeps the same files beside its programs
#   share/applications, share/icons/hicolor, share/mime/packages
#                         the desktop entries, icons and MIME types (installation/)
#
# Nothing of the build tree is kept in an installed file: the programs and modules find their
# shared libraries through their own folder. The global property LUMVEX_INSTALLED_TARGETS lists
# the targets whose files an installation takes (built data files are targets of their own).
set(LUMVEX_INSTALL_PROGRAMS lib/lumvex)
set(LUMVEX_INSTALL_DATA share/lumvex)
set(LUMVEX_DATA_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_INSTALL_RPATH "\$ORIGIN;\$ORIGIN/..")

# lumvex_install_program(target [LINK])
# A program in the installation's program folder; LINK adds its link in bin.
function(lumvex_install_program target)
  cmake_parse_arguments(ARG "LINK" "" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${LUMVEX_INSTALL_PROGRAMS})
  set_property(GLOBAL APPEND PROPERTY LUMVEX_INSTALLED_TARGETS ${target})
  if(ARG_LINK)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    install(CODE "
      set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(MAKE_DIRECTORY \"\${bin}\")
      message(STATUS \"Installing: \${bin}/${name}\")
      file(CREATE_LINK \"../${LUMVEX_INSTALL_PROGRAMS}/${name}\" \"\${bin}/${name}\" SYMBOLIC)")
  endif()
endfunction()

# lumvex_install_module(target folder)
# A loadable module or shared library in the program folder's sub-folder ("" for the program
# folder itself, "PlugIns", "Layout").
function(lumvex_install_module target folder)
  set(destination ${LUMVEX_INSTALL_PROGRAMS})
  if(folder)
    string(APPEND destination /${folder})
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${destination})
  set_property(GLOBAL APPEND PROPERTY LUMVEX_INSTALLED_TARGETS ${target})
endfunction()

# lumvex_data(FILES files... [DESTINATION sub-folder])
# Data files the programs read: copied beside the build tree's programs (bin/<sub-folder>) and
# installed in share/lumvex/<sub-folder>.
function(lumvex_data)
  cmake_parse_arguments(ARG "" "DESTINATION" "FILES" ${ARGN})
  set(build ${LUMVEX_DATA_DIR})
  set(installed ${LUMVEX_INSTALL_DATA})
  if(ARG_DESTINATION)
    string(APPEND build /${ARG_DESTINATION})
    string(APPEND installed /${ARG_DESTINATION})
  endif()
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${build}/${name} COPYONLY)
  endforeach()
  install(FILES ${ARG_FILES} DESTINATION ${installed})
endfunction()
