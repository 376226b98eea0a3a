# kaldrix_program(NAME <name> ENTRY <entry> [DOS_FILE <FILE.EXT>]
#                 SOURCES <src>... [LIBRARIES <library>...])
# Declares a program once for both machines. The sources (one of them
# defines the program's `int16_t <entry>()`, its result the exit status) make
# the library <name>_prog, linked with the libraries; then
#   - host build: the program joins the emulated machine's program table
#     (what dos_spawn and program files run; platform/host/programs) and
#     gets its host executable bin/<name>;
#   - dos preset: with DOS_FILE, the real-mode program <FILE.EXT> in
#     build-dos/bin (kaldrix_dos_program in platform/dos). A program without
#     DOS_FILE exists on the host only (test programs of the emulator).
# The module's directory is added by both presets; nothing else lists the
# program's sources.
#
# kaldrix_program(<name> <entry> <library>): the older host-only form, for a
# program whose library is made elsewhere; the dos preset refuses it.
function(kaldrix_program)
  if(NOT ARGV0 STREQUAL "NAME")
    if(NOT ARGC EQUAL 3)
      message(FATAL_ERROR "kaldrix_program(${ARGV}): give NAME, ENTRY and SOURCES (or <name> <entry> <library>)")
    endif()
    if(KALDRIX_DOS)
      message(FATAL_ERROR "kaldrix_program(${ARGV0} ...): the host-only form cannot be built for DOS; "
                          "declare it with NAME ${ARGV0} ENTRY ${ARGV1} DOS_FILE <FILE.EXT> SOURCES ...")
    endif()
    set_property(GLOBAL APPEND PROPERTY KALDRIX_PROGRAMS "${ARGV0}|${ARGV1}|${ARGV2}")
    return()
  endif()
  cmake_parse_arguments(PROG "" "NAME;ENTRY;DOS_FILE" "SOURCES;LIBRARIES" ${ARGN})
  if(PROG_UNPARSED_ARGUMENTS OR NOT PROG_NAME OR NOT PROG_ENTRY OR NOT PROG_SOURCES)
    message(FATAL_ERROR "kaldrix_program(${ARGV}): needs NAME, ENTRY and SOURCES, and nothing else but "
                        "DOS_FILE and LIBRARIES")
  endif()
  set(library ${PROG_NAME}_prog)
  add_library(${library} STATIC ${PROG_SOURCES})
  target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${library} PUBLIC platform_contracts ${PROG_LIBRARIES})
  if(KALDRIX_DOS)
    if(PROG_DOS_FILE)
      kaldrix_dos_program(${PROG_DOS_FILE} ENTRY ${PROG_ENTRY} LIBRARIES ${library})
    endif()
  else()
    set_property(GLOBAL APPEND PROPERTY KALDRIX_PROGRAMS "${PROG_NAME}|${PROG_ENTRY}|${library}")
  endif()
endfunction()

# kaldrix_add_tests(<dir>): a module's tests, in the host builds with
# KALDRIX_TESTS. The dos preset builds the programs only: its tests are the
# DOSBox scenarios.
function(kaldrix_add_tests dir)
  if(NOT KALDRIX_DOS AND KALDRIX_TESTS)
    add_subdirectory(${dir})
  endif()
endfunction()

# kaldrix_public_headers(<target> <folder>): the target's headers are
# included from <folder> (relative to the calling CMakeLists.txt) in this
# tree, and from include/kaldrix under an install prefix.
function(kaldrix_public_headers target folder)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  # "x/.." normalizes to "x/"; -I takes the folder without the slash.
  string(REGEX REPLACE "/$" "" folder "${folder}")
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${folder}> $<INSTALL_INTERFACE:include/kaldrix>)
endfunction()
