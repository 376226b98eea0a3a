# The extractor's sources, once for both machines: the host program and
# XPAND.COM differ only in the inflater behind xpd_inflate.h.
set(XPAND_SOURCES xpand.cpp xpd_zip.cpp xpd_data.cpp xpd_output.cpp xpd_temps.cpp xpd_zstream.cpp xpd_names.cpp)
set(XPAND_HOST_INFLATER xpd_inflate_host.cpp)  # libdeflate, zlib's streaming inflate for big entries
set(XPAND_DOS_INFLATER xpd_inflate_zlib.cpp)   # zlib's inflate and crc32
list(TRANSFORM XPAND_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM XPAND_HOST_INFLATER PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM XPAND_DOS_INFLATER PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
