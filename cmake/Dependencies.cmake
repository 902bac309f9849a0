# Third-party libraries: cross-built POCO, pugixml and libspng from the dependency cache, zlib from
# the mingw-w64 package, GoogleTest from the source tree Debian installs.

add_library(tm_pugixml STATIC IMPORTED GLOBAL)
set_target_properties(tm_pugixml PROPERTIES
  IMPORTED_LOCATION ${TM_DEPS_DIR}/lib/libpugixml.a
  INTERFACE_INCLUDE_DIRECTORIES ${TM_DEPS_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS PUGIXML_WCHAR_MODE)

add_library(tm_poco INTERFACE)
# Util before XML before Foundation: static libraries resolve left to right. Util is built
# without its JSON configuration, which nothing here reads.
foreach(lib Util XML Foundation)
  add_library(tm_poco_${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(tm_poco_${lib} PROPERTIES IMPORTED_LOCATION ${TM_DEPS_DIR}/lib/libPoco${lib}.a)
  target_link_libraries(tm_poco INTERFACE tm_poco_${lib})
endforeach()
target_include_directories(tm_poco SYSTEM INTERFACE ${TM_DEPS_DIR}/include)
target_compile_definitions(tm_poco INTERFACE POCO_STATIC POCO_NO_AUTOMATIC_LIBS POCO_UTIL_NO_JSONCONFIGURATION)
# POCO's headers include <Winsock2.h> and <Iphlpapi.h>; mingw ships them in lower case.
set(TM_POCO_CASEFIX ${CMAKE_BINARY_DIR}/poco-casefix)
file(WRITE ${TM_POCO_CASEFIX}/Winsock2.h "#include <winsock2.h>\n")
file(WRITE ${TM_POCO_CASEFIX}/Iphlpapi.h "#include <iphlpapi.h>\n")
target_include_directories(tm_poco SYSTEM INTERFACE ${TM_POCO_CASEFIX})
target_link_libraries(tm_poco INTERFACE tm_late_bound ws2_32)

find_library(TM_ZLIB_LIBRARY NAMES libz.a z REQUIRED)
add_library(tm_zlib INTERFACE)
target_link_libraries(tm_zlib INTERFACE ${TM_ZLIB_LIBRARY})
# Every call of inflate passes through platform/InflateWatch.cpp.
target_link_options(tm_zlib INTERFACE -Wl,--wrap=inflate)

# The PNG reader, from the dependency cache; it inflates with zlib.
add_library(tm_spng STATIC IMPORTED GLOBAL)
set_target_properties(tm_spng PROPERTIES
  IMPORTED_LOCATION ${TM_DEPS_DIR}/lib/libspng.a
  INTERFACE_INCLUDE_DIRECTORIES ${TM_DEPS_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS SPNG_STATIC
  INTERFACE_LINK_LIBRARIES tm_zlib)

set(TM_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TM_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
