# What `cmake --install` puts under the prefix, and the packages CPack makes.
# Both machines install into one prefix side by side:
#
#   include/kaldrix/            the headers (textwin/, field/, hoardix/,
#                               config/, platform/), included as in this tree
#   lib/kaldrix/                host: the libraries of the emulated PC build
#   lib/kaldrix/dos/            dos:  the real-mode libraries, the runtime's
#                               and platform/common's objects, the linker script
#   lib/cmake/kaldrix/          find_package(kaldrix): the targets of each
#                               machine, kaldrix_program(), kaldrix_dos_program(),
#                               the DOS toolchain file dos-toolchain.cmake
#   bin/                        host: pcrun, mkdisks, kaldrix-install,
#                               kaldrix-tunesys (not to shadow the system's install)
#   share/kaldrix/demo/         host: the demo disk set's manifest
#   share/kaldrix/dos/          dos:  the DOS programs (component dos_programs)
#                               and the floppy images (component floppy_images)
include(CMakePackageConfigHelpers)

set(KALDRIX_INSTALL_INCLUDEDIR include/kaldrix)
set(KALDRIX_INSTALL_CMAKEDIR lib/cmake/kaldrix)
if(KALDRIX_DOS)
  set(_kaldrix_machine dos)
  set(_kaldrix_libdir lib/kaldrix/dos)
else()
  set(_kaldrix_machine host)
  set(_kaldrix_libdir lib/kaldrix)
endif()

# The libraries a program of another project builds on, under the names of
# their aliases (kaldrix::textwin ...).
set(_kaldrix_libraries textwin field hoardix config_rule platform_contracts platform_common)
set_target_properties(config_rule PROPERTIES EXPORT_NAME config)
set_target_properties(platform_contracts PROPERTIES EXPORT_NAME platform)
if(KALDRIX_DOS)
  list(APPEND _kaldrix_libraries dosrt)
else()
  list(APPEND _kaldrix_libraries platform_formats platform_host)
endif()
install(TARGETS ${_kaldrix_libraries} EXPORT kaldrix-${_kaldrix_machine}-targets
        ARCHIVE DESTINATION ${_kaldrix_libdir} COMPONENT development
        OBJECTS DESTINATION ${_kaldrix_libdir}/objects COMPONENT development
        INCLUDES DESTINATION ${KALDRIX_INSTALL_INCLUDEDIR})
install(EXPORT kaldrix-${_kaldrix_machine}-targets NAMESPACE kaldrix:: DESTINATION ${KALDRIX_INSTALL_CMAKEDIR}
        COMPONENT development)

# The headers, in the folders the sources include them from.
foreach(dir textwin field hoardix config)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${KALDRIX_INSTALL_INCLUDEDIR}/${dir}
          COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN tests EXCLUDE)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/platform/ DESTINATION ${KALDRIX_INSTALL_INCLUDEDIR}/platform
        COMPONENT development FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/common/ DESTINATION ${KALDRIX_INSTALL_INCLUDEDIR}/platform/common
        COMPONENT development FILES_MATCHING PATTERN "*.h")
if(NOT KALDRIX_DOS)
  # The emulated PC's headers: a host program's main (host_runner.h) and
  # what it includes.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/host/ DESTINATION ${KALDRIX_INSTALL_INCLUDEDIR}/platform/host
          COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN tests EXCLUDE)
endif()

# The package configuration, the same file from either machine's build.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kaldrixConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kaldrixConfig.cmake
                              INSTALL_DESTINATION ${KALDRIX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kaldrixConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/kaldrixConfig.cmake ${PROJECT_BINARY_DIR}/kaldrixConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/PackagePrograms.cmake ${PROJECT_SOURCE_DIR}/cmake/DosProgram.cmake
        DESTINATION ${KALDRIX_INSTALL_CMAKEDIR} COMPONENT development)

if(KALDRIX_DOS)
  # What a real-mode program of another project is linked with and by.
  install(FILES ${KALDRIX_DOS_LINKER_SCRIPT} DESTINATION ${_kaldrix_libdir} COMPONENT development)
  install(FILES ${KALDRIX_DOS_ENTRY_TEMPLATE} DESTINATION ${KALDRIX_INSTALL_CMAKEDIR} COMPONENT development)
  install(FILES ${PROJECT_SOURCE_DIR}/platform/dos/toolchain.cmake DESTINATION ${KALDRIX_INSTALL_CMAKEDIR}
          RENAME dos-toolchain.cmake COMPONENT development)

  # The DOS programs (bin/ holds nothing else) and the floppy images.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/ DESTINATION share/kaldrix/dos COMPONENT dos_programs)
  # The images are made by the host build's disk-set builder from these
  # programs: `cmake --build build-dos --target floppy_images` (mkdisks from
  # KALDRIX_HOST_MKDISKS). They are installed only with their component,
  # as the .zip package does.
  set(KALDRIX_HOST_MKDISKS ${PROJECT_SOURCE_DIR}/build/bin/mkdisks CACHE FILEPATH
      "The host build's mkdisks, which makes the floppy images of the DOS programs")
  add_custom_target(floppy_images
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/disks
    COMMAND ${KALDRIX_HOST_MKDISKS} --dos --dos-bin ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/disks
    COMMENT "Floppy images of the DOS programs in ${CMAKE_BINARY_DIR}/disks"
    VERBATIM)
  install(FILES ${CMAKE_BINARY_DIR}/disks/disk1.img ${CMAKE_BINARY_DIR}/disks/disk2.img
          DESTINATION share/kaldrix/dos COMPONENT floppy_images EXCLUDE_FROM_ALL)
else()
  # The host tools, under names that do not shadow the system's programs.
  install(TARGETS pcrun mkdisks RUNTIME DESTINATION bin COMPONENT tools)
  # The demo disk set's manifest, for mkdisks OUT MANIFEST outside this tree.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/demo/disks.txt DESTINATION share/kaldrix/demo COMPONENT tools)
  foreach(program install tunesys)
    set(target ${program})
    if(TARGET ${program}_exe)
      set(target ${program}_exe)
    endif()
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION bin RENAME kaldrix-${program} COMPONENT tools)
  endforeach()
endif()

# Packages: the host install as a .tar.gz and a .deb; the DOS programs and
# their floppy images as a .zip. Only in this project's own build: an outer
# project that adds this one keeps its own package settings.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_PACKAGE_NAME kaldrix)
set(CPACK_PACKAGE_VENDOR "KALDRIX")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KALDRIX installation system: DOS programs, their libraries and the emulated PC")
set(CPACK_PACKAGE_CONTACT "KALDRIX maintainers <maintainers@kaldrix.invalid>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES OFF)
if(KALDRIX_DOS)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kaldrix-dos-${PROJECT_VERSION})
  # Only these two components, in one archive.
  set(CPACK_COMPONENTS_ALL dos_programs floppy_images)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The host tools link libarchive, zlib and the C++ runtime dynamically.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
