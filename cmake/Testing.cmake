# tm_add_gtest(NAME SOURCES ... LIBS ...): one test program, registered with ctest as one
# test per GoogleTest suite found in its sources, each run through Wine with a timeout.
# Sources named *_gui_test.cpp hold windows, input or the prefix's registry and mutexes:
# their suites share the "desktop" lock so they never run at the same time.
# SUITE_ENVIRONMENT takes pairs of a suite name and one VAR=value that suite runs with, e.g.
#   SUITE_ENVIRONMENT NoLibrarySuite "WINEDLLOVERRIDES=mscoree,mshtml,somelib="
# (a WINEDLLOVERRIDES given there replaces the default one: keep "mscoree,mshtml" in it).

set(TM_TEST_TIMEOUT 300 CACHE STRING "Seconds one test suite may take: a guard against hangs, not a speed check")

function(tm_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;SUITE_ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tm_test_support GTest::gmock)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${TM_TEST_TIMEOUT})
  endif()
  foreach(src ${T_SOURCES})
    if(NOT src MATCHES "_test\\.cpp$")
      continue()
    endif()
    file(READ ${src} content)
    string(REGEX MATCHALL "\n[ \t]*TEST(_F|_P)?\\([ \t\n]*[A-Za-z0-9_]+" hits "${content}")
    set(suites)
    foreach(hit ${hits})
      string(REGEX REPLACE ".*\\([ \t\n]*" "" suite "${hit}")
      list(APPEND suites ${suite})
    endforeach()
    list(REMOVE_DUPLICATES suites)
    foreach(suite ${suites})
      add_test(NAME ${name}.${suite}
               COMMAND ${name} --gtest_filter=${suite}.*:*/${suite}.*:${suite}/*
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}.${suite} PROPERTIES TIMEOUT ${T_TIMEOUT})
      list(FIND T_SUITE_ENVIRONMENT ${suite} env_at)
      if(env_at GREATER_EQUAL 0)
        math(EXPR env_at "${env_at} + 1")
        list(GET T_SUITE_ENVIRONMENT ${env_at} env_value)
        set_tests_properties(${name}.${suite} PROPERTIES ENVIRONMENT "${env_value}")
      endif()
      if(src MATCHES "_gui_test\\.cpp$")
        set_tests_properties(${name}.${suite} PROPERTIES RESOURCE_LOCK desktop)
      endif()
    endforeach()
  endforeach()
endfunction()
