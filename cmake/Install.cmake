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
#                               kaldrix-tunesys (not to shadow the system's install),
#                               kaldrix-package (the packaging tool) and
#                               kaldrix-web (a package's page); dos: kaldrix-package
#   share/kaldrix/demo/         host: the demo disk set's manifest, KALDRIX's
#                               description and its package manifest
#   share/kaldrix/dos/          dos:  the DOS programs (component dos_programs)
#                               and the floppy images (component floppy_images);
#                               host: the same DOS programs, which kaldrix-package
#                               puts on a package's disks
#   share/kaldrix/web/          host: the page of a package, its builder and server,
#                               and the DOS player it serves (player/)
#   share/doc/kaldrix/          both: LICENSE (MIT), THIRD-PARTY, copyright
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
  list(APPEND _kaldrix_libraries platform_names platform_formats platform_host)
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

# The licence and the notice of what the kit links and serves, in both
# machines' installs (and so in every package).
set(_kaldrix_doc_component tools)
if(KALDRIX_DOS)
  set(_kaldrix_doc_component dos_programs)
endif()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _kaldrix_license)
string(REGEX REPLACE "\n([^\n])" "\n \\1" _kaldrix_license_indented "${_kaldrix_license}")
string(REGEX REPLACE "\n\n" "\n .\n" _kaldrix_license_indented "${_kaldrix_license_indented}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kaldrix
Comment: What the kit links and serves of others, under their own licences:
 /usr/share/doc/kaldrix/THIRD-PARTY.

Files: *
Copyright: 2027 KALDRIX maintainers
License: MIT
 ${_kaldrix_license_indented}
Files: share/kaldrix/web/player/*
Copyright: the js-dos and emulators authors
License: GPL-2.0
 The GNU GPL version 2: share/kaldrix/web/player/emulators/LICENSE.
")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY ${PROJECT_BINARY_DIR}/copyright
        DESTINATION share/doc/kaldrix COMPONENT ${_kaldrix_doc_component})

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
  # The packaging tool of the host build beside the DOS programs it puts on
  # a package's disks (it finds them in share/kaldrix/dos of its prefix).
  set(KALDRIX_HOST_MKPACKAGE ${PROJECT_SOURCE_DIR}/build/bin/mkpackage CACHE FILEPATH
      "The host build's mkpackage, installed as kaldrix-package beside the DOS programs")
  install(PROGRAMS ${KALDRIX_HOST_MKPACKAGE} DESTINATION bin RENAME kaldrix-package COMPONENT dos_programs OPTIONAL)
else()
  # The host tools, under names that do not shadow the system's programs.
  install(TARGETS pcrun mkdisks RUNTIME DESTINATION bin COMPONENT tools)
  # The demo disk set's manifest, KALDRIX's description and its package
  # manifest: the installed mkdisks's defaults.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/demo/disks.txt ${KALDRIX_PACKAGE_DESCRIPTION}
                ${KALDRIX_DEMO_PACKAGE_MANIFEST} DESTINATION share/kaldrix/demo COMPONENT tools)

  # Packaging from the kit, with no compiler: the packaging tool under the
  # kit's name, the prebuilt DOS programs it puts on the disks (the dos
  # preset's), and the page of a package with the DOS player it serves
  # (target web_player stages the player from web/node_modules).
  install(PROGRAMS $<TARGET_FILE:mkpackage> DESTINATION bin RENAME kaldrix-package COMPONENT tools)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/web/kaldrix-web.sh DESTINATION bin RENAME kaldrix-web COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/page.js
                ${PROJECT_SOURCE_DIR}/web/page.css DESTINATION share/kaldrix/web COMPONENT tools)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/web/make_page.py ${PROJECT_SOURCE_DIR}/web/serve.py
          DESTINATION share/kaldrix/web COMPONENT tools)
  set(KALDRIX_DOS_PROGRAMS ${PROJECT_SOURCE_DIR}/build-dos/bin CACHE PATH
      "The dos preset's programs, which the host install carries for kaldrix-package")
  set(_kaldrix_player ${CMAKE_BINARY_DIR}/web-player)
  add_custom_target(web_player COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-player.sh ${_kaldrix_player}
                    COMMENT "The page's DOS player in ${_kaldrix_player}" VERBATIM)
  install(DIRECTORY ${KALDRIX_DOS_PROGRAMS}/ DESTINATION share/kaldrix/dos COMPONENT tools OPTIONAL
          FILES_MATCHING PATTERN "*.EXE" PATTERN "*.COM")
  install(DIRECTORY ${_kaldrix_player}/ DESTINATION share/kaldrix/web/player COMPONENT tools OPTIONAL)
  # Either missing makes a kit that cannot package or show a page: said
  # when it is installed (scripts/test-kit.sh checks the packages for both).
  install(CODE "
    if(NOT EXISTS \"${KALDRIX_DOS_PROGRAMS}/INSTALL.EXE\")
      message(WARNING \"no DOS programs in ${KALDRIX_DOS_PROGRAMS} (build the dos preset): the installed \"
                      \"kaldrix-package needs --dos-bin DIR\")
    endif()
    if(NOT EXISTS \"${_kaldrix_player}/versions.json\")
      message(WARNING \"no DOS player in ${_kaldrix_player} (cmake --build build --target web_player): the \"
                      \"installed kaldrix-web has no page to serve\")
    endif()" COMPONENT tools)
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
# The kit is MIT (LICENSE); what it links and serves of others is in
# THIRD-PARTY, installed beside it in share/doc/kaldrix.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KALDRIX installation system: DOS programs, their libraries and the emulated PC (MIT licence)")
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
  # The host tools link libarchive, zlib and the C++ runtime dynamically;
  # kaldrix-package makes the floppy images with mtools, kaldrix-web builds
  # and serves the page with python3.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "mtools, python3")
endif()
include(CPack)
