# kaldrix_program(<name> <entry> <library>)
# Declares a program of the emulated machine: <entry> is its
# `int16_t <entry>()` in <library>. platform/host/programs turns the list
# into the host's program table (what dos_spawn and program files run) and
# into one host executable per program in bin/.
function(kaldrix_program name entry lib)
  set_property(GLOBAL APPEND PROPERTY KALDRIX_PROGRAMS "${name}|${entry}|${lib}")
endfunction()
