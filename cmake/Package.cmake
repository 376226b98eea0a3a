# The installer's manifest: inst_package.h, the constants that a package
# description turns into (build/bin/mkpackage --header; packaging/).
#
# KALDRIX_INST_MANIFEST names a generated manifest to build the installer
# for (scripts/package.sh gives it to a dos build of its own). Empty: the
# installer is KALDRIX's, generated from packaging/demo/kaldrix.pkg and the demo
# game's folder at build time (host build), or taken from the host build
# (dos preset, which cannot run host tools).
set(KALDRIX_INST_MANIFEST "" CACHE FILEPATH "Generated installer manifest (mkpackage --header); empty: KALDRIX's")
set(KALDRIX_PACKAGE_DESCRIPTION ${PROJECT_SOURCE_DIR}/packaging/demo/kaldrix.pkg)
# The demo disk set's manifest (mkdisks' default, the tools' test disks).
set(KALDRIX_DEMO_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/demo/disks.txt)

# kaldrix_inst_manifest(<library>): gives <library> the manifest's folder,
# and in the host build has the manifest made before it (the installer and
# the installed-program check both read it).
function(kaldrix_inst_manifest library)
  set(dir ${PROJECT_BINARY_DIR}/package)
  set(header ${dir}/inst_package.h)
  if(TARGET inst_package)
    add_dependencies(${library} inst_package)
  elseif(KALDRIX_INST_MANIFEST)
    if(NOT EXISTS ${KALDRIX_INST_MANIFEST})
      message(FATAL_ERROR "KALDRIX_INST_MANIFEST: ${KALDRIX_INST_MANIFEST} does not exist")
    endif()
    configure_file(${KALDRIX_INST_MANIFEST} ${header} COPYONLY)
  elseif(KALDRIX_DOS)
    set(host_header ${PROJECT_SOURCE_DIR}/build/package/inst_package.h)
    if(NOT EXISTS ${host_header})
      message(FATAL_ERROR "The dos preset's installer is KALDRIX's, made by the host build: build the default "
                          "preset first (${host_header}), or give -DKALDRIX_INST_MANIFEST=FILE")
    endif()
    configure_file(${host_header} ${header} COPYONLY)
  else()
    # The demo game's files, generated from the seed of packaging/demo/disks.txt, in
    # the folder that the description packages.
    set(game ${dir}/game)
    add_custom_command(OUTPUT ${dir}/game.made
                       COMMAND ${CMAKE_COMMAND} -E rm -rf ${game}
                       COMMAND mkpackage --game-folder ${PROJECT_SOURCE_DIR}/packaging/demo/disks.txt ${game}
                       COMMAND ${CMAKE_COMMAND} -E touch ${dir}/game.made
                       DEPENDS mkpackage ${PROJECT_SOURCE_DIR}/packaging/demo/disks.txt
                       COMMENT "Generating the demo game's files in ${game}")
    add_custom_command(OUTPUT ${header}
                       COMMAND mkpackage --header ${header} ${KALDRIX_PACKAGE_DESCRIPTION} ${game}
                       DEPENDS mkpackage ${KALDRIX_PACKAGE_DESCRIPTION} ${dir}/game.made
                       COMMENT "Generating the installer's manifest from ${KALDRIX_PACKAGE_DESCRIPTION}")
    add_custom_target(inst_package DEPENDS ${header})
    add_dependencies(${library} inst_package)
  endif()
  target_include_directories(${library} PUBLIC ${dir})
endfunction()
