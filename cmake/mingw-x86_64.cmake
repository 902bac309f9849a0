# Cross toolchain: 64-bit Windows with mingw-w64 (posix thread model), for machines that
# cannot run 32-bit programs (scripts/target-arch.sh).
set(TM_TOOL_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
