# KALDRIX as a package of the installation system: its description, the
# disk manifest of the demo disk sets (whose seed also generates the game's
# files), and the package manifest the host build makes of the description
# (packaging/CMakeLists.txt), which the demo disk sets carry on disk 1 and
# in the check. The installer and the check are the same programs for every
# package: each reads its package's manifest at start.
set(KALDRIX_PACKAGE_DESCRIPTION ${PROJECT_SOURCE_DIR}/packaging/demo/kaldrix.pkg)
# The demo disk set's manifest (mkdisks' default, the tools' test disks).
set(KALDRIX_DEMO_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/demo/disks.txt)
# Made by the host build; the dos build's floppy images take it from there.
set(KALDRIX_DEMO_PACKAGE_MANIFEST ${PROJECT_SOURCE_DIR}/build/package/kaldrix.manifest)
if(NOT KALDRIX_DOS)
  set(KALDRIX_DEMO_PACKAGE_MANIFEST ${PROJECT_BINARY_DIR}/package/kaldrix.manifest)
endif()
