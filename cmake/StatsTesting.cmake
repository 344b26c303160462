# The test helpers of the programs' folders. Each test is of a kind with its
# time bound (TestKinds.cmake).

# The end-to-end suite of a program in a real terminal: each *.case file in
# <folder>/tests/terminal runs as one test.
function(add_terminal_cases program)
  if(NOT STATS_BUILD_TESTS)
    return()
  endif()
  set(target ${program}_terminal_tests)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/common/testing/terminal_case_main.cpp)
  target_link_libraries(${target} PRIVATE common_testing GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    TERMINAL_PROGRAM="$<TARGET_FILE:${program}>"
    TERMINAL_CASES="${CMAKE_CURRENT_SOURCE_DIR}/tests/terminal"
    TERMINAL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  add_dependencies(${target} ${program})
  # Found when ctest runs, so that a new case file needs no rebuild.
  gtest_discover_tests(${target} TEST_PREFIX "${program}." DISCOVERY_MODE PRE_TEST PROPERTIES ${STATS_E2E_TEST})
endfunction()

# The program fed by a pipe that ends before the program is done.
function(add_piped_input_test program name input)
  if(STATS_BUILD_TESTS)
    add_test(NAME ${program}.pipedInputEnds.${name}
             COMMAND ${PROJECT_SOURCE_DIR}/common/tests/piped_input_ends.sh $<TARGET_FILE:${program}> "${input}")
    set_tests_properties(${program}.pipedInputEnds.${name} PROPERTIES ${STATS_E2E_TEST})
  endif()
endfunction()
