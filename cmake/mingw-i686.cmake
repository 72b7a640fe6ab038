# Cross-building the 32-bit Windows program with Debian's mingw-w64 (posix
# thread model, for std::thread and friends).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# One .exe with no DLLs to ship: the C++ and thread runtimes linked in.
# CRT_fp8.o starts the program with the x87 unit rounding to double (53
# bits), as Microsoft's runtime does; the prebuilt C++ library's number
# parsing (std::from_chars) uses the x87 and rounds wrongly at its default
# 64 bits.
# Large-address-aware: on 64-bit Windows the program may use 4 GB, not 2.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static ${CMAKE_FIND_ROOT_PATH}/lib/CRT_fp8.o -Wl,--large-address-aware")
# Doubles in SSE2 registers, not the x87's 80-bit ones: the engine's number
# reading relies on every operation rounding to double (IEEE 754), which x87
# excess precision breaks. Every x86 processor since 2003 has SSE2, and
# Windows 8 and later require it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
