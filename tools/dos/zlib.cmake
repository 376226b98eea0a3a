# zlib's inflate for the real-mode extractor, from the zlib copy inside
# Debian's binutils-source tarball, unpacked at build time (nothing of it
# is committed). Z_SOLO: no C library needed; NO_GZIP: raw deflate only.
file(GLOB KALDRIX_BINUTILS_TARBALLS /usr/src/binutils/binutils-*.tar.*)
if(NOT KALDRIX_BINUTILS_TARBALLS)
  message(FATAL_ERROR "zlib sources not found: install Debian's binutils-source (scripts/setup-deps.sh)")
endif()
list(SORT KALDRIX_BINUTILS_TARBALLS)
list(GET KALDRIX_BINUTILS_TARBALLS -1 KALDRIX_BINUTILS_TARBALL)

set(KALDRIX_ZLIB_SOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/zlib)
set(KALDRIX_ZLIB_FILES adler32.c crc32.c crc32.h inffast.c inffast.h inffixed.h inflate.c inflate.h
                       inftrees.c inftrees.h zconf.h zlib.h zutil.c zutil.h)
list(TRANSFORM KALDRIX_ZLIB_FILES PREPEND ${KALDRIX_ZLIB_SOURCE_DIR}/ OUTPUT_VARIABLE KALDRIX_ZLIB_PATHS)
string(REGEX REPLACE "^.*/(binutils-[^/]*)\\.tar\\.[^/]*$" "\\1" KALDRIX_BINUTILS_DIR ${KALDRIX_BINUTILS_TARBALL})
set(KALDRIX_ZLIB_MEMBERS ${KALDRIX_ZLIB_FILES})
list(TRANSFORM KALDRIX_ZLIB_MEMBERS PREPEND ${KALDRIX_BINUTILS_DIR}/zlib/)
add_custom_command(
  OUTPUT ${KALDRIX_ZLIB_PATHS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KALDRIX_ZLIB_SOURCE_DIR}
  COMMAND tar -xf ${KALDRIX_BINUTILS_TARBALL} -C ${KALDRIX_ZLIB_SOURCE_DIR} --strip-components=2 ${KALDRIX_ZLIB_MEMBERS}
  COMMAND ${CMAKE_COMMAND} -E touch ${KALDRIX_ZLIB_PATHS}
  DEPENDS ${KALDRIX_BINUTILS_TARBALL}
  COMMENT "Unpacking zlib from ${KALDRIX_BINUTILS_TARBALL}"
  VERBATIM)

list(FILTER KALDRIX_ZLIB_PATHS INCLUDE REGEX "\\.c$")
add_library(dos_zlib_inflate OBJECT ${KALDRIX_ZLIB_PATHS})
target_compile_definitions(dos_zlib_inflate PRIVATE Z_SOLO NO_GZIP)
target_include_directories(dos_zlib_inflate PRIVATE ${KALDRIX_ZLIB_SOURCE_DIR})
# Third-party code: its own warnings are not ours to fix.
# (This replaces the project's warning options, which are C++ ones too.)
set_property(TARGET dos_zlib_inflate PROPERTY COMPILE_OPTIONS -w)
