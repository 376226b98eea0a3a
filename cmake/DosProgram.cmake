# kaldrix_dos_program(<FILE.EXT> ENTRY <function> [OUTPUT_DIR <dir>] [SOURCES <src>...]
#                     [LIBRARIES <object or static libraries>...])
# Links the sources and libraries with the DOS runtime (kaldrix::dosrt) and
# the platform logic of both machines (kaldrix::platform_common) into
# <dir>/<FILE.EXT> (default bin/ of the build), an MZ image laid out by the
# linker script; <function> is the program's `int16_t <function>()`, its
# result the exit code. Needs the toolchain file of platform/dos (the
# compiler flags, the ld link rule, KALDRIX_DOS_OBJCOPY), and
# KALDRIX_DOS_LINKER_SCRIPT and KALDRIX_DOS_ENTRY_TEMPLATE: set by
# platform/dos in this project's build, and by the package configuration
# for a project that uses an installed copy.
#
# A module of this project declares its programs with kaldrix_program()
# (cmake/Programs.cmake), which calls this in the dos preset; the DOS test
# programs call it directly.
function(kaldrix_dos_program file)
  cmake_parse_arguments(PROG "" "ENTRY;OUTPUT_DIR" "SOURCES;LIBRARIES" ${ARGN})
  if(PROG_UNPARSED_ARGUMENTS OR NOT PROG_ENTRY)
    message(FATAL_ERROR "kaldrix_dos_program(${ARGV}): needs ENTRY, and nothing else but OUTPUT_DIR, "
                        "SOURCES and LIBRARIES")
  endif()
  if(NOT KALDRIX_DOS OR NOT KALDRIX_DOS_OBJCOPY)
    message(FATAL_ERROR "kaldrix_dos_program(${file}): the build does not use the DOS toolchain file "
                        "(pass it as CMAKE_TOOLCHAIN_FILE)")
  endif()
  if(NOT PROG_OUTPUT_DIR)
    set(PROG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/bin)
  endif()
  string(MAKE_C_IDENTIFIER "${file}" target)
  string(TOLOWER "dos_${target}" target)
  set(KALDRIX_DOS_ENTRY ${PROG_ENTRY})
  configure_file(${KALDRIX_DOS_ENTRY_TEMPLATE} ${CMAKE_CURRENT_BINARY_DIR}/${target}_entry.cpp @ONLY)
  add_executable(${target} ${PROG_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/${target}_entry.cpp
                           $<TARGET_OBJECTS:kaldrix::dosrt> $<TARGET_OBJECTS:kaldrix::platform_common>)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:kaldrix::dosrt,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${target} PRIVATE ${PROG_LIBRARIES} kaldrix::platform)
  target_link_options(${target} PRIVATE -T ${KALDRIX_DOS_LINKER_SCRIPT} -Map=${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set_target_properties(${target} PROPERTIES SUFFIX ".elf" LINK_DEPENDS ${KALDRIX_DOS_LINKER_SCRIPT}
                                             RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROG_OUTPUT_DIR}
    COMMAND ${KALDRIX_DOS_OBJCOPY} -O binary -j .header -j .text -j .data $<TARGET_FILE:${target}> ${PROG_OUTPUT_DIR}/${file}
    COMMENT "MZ image ${file}"
    VERBATIM)
endfunction()
