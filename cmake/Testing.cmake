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
  tm_listed_cost(${test} cost)
  if(cost)
    set_property(TEST ${test} PROPERTY COST ${cost})
  endif()
endfunction()

# tm_listed_cost(TEST VAR): VAR is the test's cost in cmake/TestCosts.cmake, empty if unlisted.
function(tm_listed_cost test var)
  set(${var} "" PARENT_SCOPE)
  foreach(entry ${TM_TEST_COSTS})
    if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL test)
      set(${var} ${CMAKE_MATCH_2} PARENT_SCOPE)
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

# Suites of sources without a desktop that take a second or two run eight to a program
# start, as one test named after all of them (`ctest -R <suite>` still finds the batch):
# starting a test program under Wine costs about half a second, as much as such a suite's
# own work. A suite with a cost listed in cmake/TestCosts.cmake, an environment of its own or
# the heap checks runs alone.
set(TM_SUITES_PER_BATCH 8)

function(tm_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT;HEAP_CHECK;HEAP_EXCEPT" "SOURCES;LIBS;SUITE_ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tm_test_support GTest::gmock)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${TM_TEST_TIMEOUT})
  endif()
  set(batch)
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
      set(checked FALSE)
      if(T_HEAP_CHECK AND suite MATCHES "${T_HEAP_CHECK}" AND NOT (T_HEAP_EXCEPT AND suite MATCHES "${T_HEAP_EXCEPT}"))
        set(checked TRUE)
      endif()
      list(FIND T_SUITE_ENVIRONMENT ${suite} env_at)
      tm_listed_cost(${name}.${suite} costed)
      if(NOT src MATCHES "_gui_test\\.cpp$" AND NOT checked AND env_at LESS 0 AND NOT costed)
        list(APPEND batch ${suite})
        list(LENGTH batch batched)
        if(batched EQUAL TM_SUITES_PER_BATCH)
          tm_add_gtest_batch(${name} ${T_TIMEOUT} ${batch})
          set(batch)
        endif()
        continue()
      endif()
      add_test(NAME ${name}.${suite}
               COMMAND ${name} --gtest_filter=${suite}.*:*/${suite}.*:${suite}/*
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}.${suite} PROPERTIES TIMEOUT ${T_TIMEOUT})
      tm_test_cost(${name}.${suite})
      if(env_at GREATER_EQUAL 0)
        math(EXPR env_at "${env_at} + 1")
        list(GET T_SUITE_ENVIRONMENT ${env_at} env_value)
        set_tests_properties(${name}.${suite} PROPERTIES ENVIRONMENT "${env_value}")
      endif()
      if(checked)
        # Only the heap's warnings: the checks come with them, and every other channel
        # stays as quiet as in any other suite.
        set_property(TEST ${name}.${suite} APPEND PROPERTY ENVIRONMENT "WINEDEBUG=-all,warn+heap")
      endif()
      if(src MATCHES "_gui_test\\.cpp$")
        tm_own_desktop(${name}.${suite})
      endif()
    endforeach()
  endforeach()
  if(batch)
    tm_add_gtest_batch(${name} ${T_TIMEOUT} ${batch})
  endif()
endfunction()

# tm_add_gtest_batch(PROGRAM TIMEOUT SUITE...): one test running the suites in one start.
function(tm_add_gtest_batch name timeout)
  string(REPLACE ";" "+" joined "${ARGN}")
  set(filter)
  foreach(suite ${ARGN})
    list(APPEND filter "${suite}.*" "*/${suite}.*" "${suite}/*")
  endforeach()
  string(REPLACE ";" ":" filter "${filter}")
  add_test(NAME ${name}.${joined}
           COMMAND ${name} --gtest_filter=${filter}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name}.${joined} PROPERTIES TIMEOUT ${timeout})
endfunction()
