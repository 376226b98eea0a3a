# Real-mode DOS programs with the stock GNU toolchain: g++ -m16 emits 386
# code for 16-bit segments, ld links it at segment offsets and objcopy
# writes the MZ image that link/dos_program.ld lays out. Installed as
# lib/cmake/kaldrix/dos-toolchain.cmake, the same file builds the programs
# of projects outside this tree.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# Nothing here can be linked as a hosted test program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(KALDRIX_DOS ON)

# -march=i386 and -fcf-protection=none keep out cmov, SSE and endbr32,
# which a 386 (and the emulators) cannot run in real mode;
# --param=min-pagesize=0 stops g++ 12 from calling addresses below 4 KB
# invalid (the BIOS data area and the vector table live there).
# The stack is kept 4-byte aligned rather than gcc's 16: nothing here uses
# SSE, and the 16-byte padding around calls cost INSTALL.EXE about 3 KB of
# code, and so of conventional memory.
set(KALDRIX_DOS_FLAGS
    "-m16 -march=i386 -ffreestanding -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none -fomit-frame-pointer -mno-mmx -mno-sse --param=min-pagesize=0 -nostdlib -ffunction-sections -fdata-sections -mpreferred-stack-boundary=2")
set(CMAKE_C_FLAGS_INIT "${KALDRIX_DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KALDRIX_DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")

find_program(KALDRIX_DOS_LD ld REQUIRED)
find_program(KALDRIX_DOS_OBJCOPY objcopy REQUIRED)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${KALDRIX_DOS_LD} -m elf_i386 --gc-sections --no-warn-rwx-segments <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
