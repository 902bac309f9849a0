# Windows libraries the program needs only on a rare path (the open-file dialog of the
# skin picker; the network adapter query that POCO links in) or after its window is up
# (the common controls, for the first tooltip) are bound when first called
# rather than when the program starts: loading them, and the libraries they bring, would
# cost every start. Each goes through a delay-load import library made here with dlltool
# from the functions the program takes from it, given as name:bytes (the bytes of the
# arguments, which decorate a stdcall name on i686).
#   tm_delay_import(<target> <dll> <name:bytes>...)
find_program(TM_DLLTOOL ${TOOL_PREFIX}-dlltool REQUIRED)

function(tm_delay_import target dll)
  set(dir ${CMAKE_BINARY_DIR}/delay-import)
  set(def ${dir}/${target}.def)
  set(lib ${dir}/lib${target}.a)
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  set(kill_at "")
  set(thunks "")
  foreach(entry IN LISTS ARGN)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 bytes)
    if(TM_TOOL_ARCH STREQUAL "i686")
      string(APPEND text "  ${name}@${bytes}\n")
      set(kill_at --kill-at)
      # Code that calls through the import slot (every caller that includes the system
      # header) does not make ld take the function's binding stub from the i686 library:
      # the slot is then left 0 and the first call jumps there. Asking for the stub by
      # name takes it in.
      list(APPEND thunks "-Wl,--undefined=_${name}@${bytes}")
    else()
      string(APPEND text "  ${name}\n")
    endif()
  endforeach()
  file(WRITE ${def} ${text})
  execute_process(COMMAND ${TM_DLLTOOL} --input-def ${def} --output-delaylib ${lib} --dllname ${dll} ${kill_at}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dlltool could not make ${lib}")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${lib} INTERFACE_LINK_OPTIONS "${thunks}")
endfunction()

tm_delay_import(tm_delay_comdlg32 comdlg32.dll GetOpenFileNameW:4)
tm_delay_import(tm_delay_iphlpapi iphlpapi.dll GetAdaptersInfo:8)
tm_delay_import(tm_delay_comctl32 comctl32.dll InitCommonControlsEx:4)
