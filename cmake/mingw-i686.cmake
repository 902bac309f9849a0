# Cross toolchain: 32-bit Windows with mingw-w64 (posix thread model).
set(TM_TOOL_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
