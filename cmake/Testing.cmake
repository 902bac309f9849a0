# tm_add_gtest(NAME SOURCES ... LIBS ...): one test program, registered with ctest as one
# test per GoogleTest suite found in its sources, each run through Wine with a timeout.
# Sources named *_gui_test.cpp hold windows, input or the prefix's registry and mutexes:
# each of their suites gets a desktop of its own (tm_own_desktop).
# SUITE_ENVIRONMENT takes pairs of a suite name and one VAR=value that suite runs with, e.g.
#   SUITE_ENVIRONMENT NoLibrarySuite "WINEDLLOVERRIDES=mscoree,mshtml,somelib="
# (a WINEDLLOVERRIDES given there replaces the default one: keep "mscoree,mshtml" in it).
# HEAP_CHECK takes a regular expression: the suites whose names match run with Wine's heap
# checks (WINEDEBUG=warn+heap), which fill freed blocks so that code reading what it has
# just deleted faults at once instead of passing quietly. HEAP_EXCEPT names suites the
# checks leave out though HEAP_CHECK matches them: tests of counts and sizes, where no
# handler takes anything away and the checking heap, which fills every block it frees or
# splits, would spend most of the suite's time.

set(TM_TEST_TIMEOUT 300 CACHE STRING "Seconds one test suite may take: a guard against hangs, not a speed check")

include(${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake)

# tm_test_cost(TEST): gives the test its cost from cmake/TestCosts.cmake, when listed there,
# so that ctest starts it early. Call it where the test is added: a test's properties can
# only be set in the folder that added it.
function(tm_test_cost test)
  foreach(entry ${TM_TEST_COSTS})
    if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL test)
      set_property(TEST ${test} PROPERTY COST ${CMAKE_MATCH_2})
      return()
    endif()
  endforeach()
endfunction()

# tm_own_desktop(TEST): the test runs on a lane, a display, Wine prefix and wineserver that
# no other test uses while it runs. scripts/with-wine-env.sh makes the lanes and gives ctest
# their list; scripts/wine-run.sh moves the test onto the lane ctest handed it. Run by a
# ctest that has no lanes, such tests take turns on the one desktop.
function(tm_own_desktop test)
  set_property(TEST ${test} PROPERTY RESOURCE_GROUPS "lanes:1")
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TM_OWN_DESKTOP=1")
endfunction()

function(tm_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT;HEAP_CHECK;HEAP_EXCEPT" "SOURCES;LIBS;SUITE_ENVIRONMENT" ${ARGN})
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
      tm_test_cost(${name}.${suite})
      list(FIND T_SUITE_ENVIRONMENT ${suite} env_at)
      if(env_at GREATER_EQUAL 0)
        math(EXPR env_at "${env_at} + 1")
        list(GET T_SUITE_ENVIRONMENT ${env_at} env_value)
        set_tests_properties(${name}.${suite} PROPERTIES ENVIRONMENT "${env_value}")
      endif()
      if(T_HEAP_CHECK AND suite MATCHES "${T_HEAP_CHECK}" AND NOT (T_HEAP_EXCEPT AND suite MATCHES "${T_HEAP_EXCEPT}"))
        # Only the heap's warnings: the checks come with them, and every other channel
        # stays as quiet as in any other suite.
        set_property(TEST ${name}.${suite} APPEND PROPERTY ENVIRONMENT "WINEDEBUG=-all,warn+heap")
      endif()
      if(src MATCHES "_gui_test\\.cpp$")
        tm_own_desktop(${name}.${suite})
      endif()
    endforeach()
  endforeach()
endfunction()
