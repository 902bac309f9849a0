# Packs the UI package "Tessamond.ui" from the files under ui/ into the build folder, beside
# the program, which looks for it in its own folder. Member names are the paths below ui/
# with "/" separators; Debian's zip does not mark names as UTF-8, so keep them ASCII.
# The archive is rebuilt from scratch whenever a file under ui/ changes, so that a removed
# file does not linger as a stale member.

find_program(TM_ZIP zip REQUIRED)
file(GLOB_RECURSE TM_UI_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*)
set(TM_UI_PACKAGE ${CMAKE_BINARY_DIR}/Tessamond.ui)

add_custom_command(
  OUTPUT ${TM_UI_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TM_UI_PACKAGE}
  # -r folders, -D no folder entries, -X no extra file attributes, -9 best deflate.
  COMMAND ${TM_ZIP} -q -r -D -X -9 ${TM_UI_PACKAGE} .
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui
  DEPENDS ${TM_UI_FILES}
  COMMENT "Packing the UI package Tessamond.ui"
  VERBATIM)
add_custom_target(tm_ui_package ALL DEPENDS ${TM_UI_PACKAGE})
