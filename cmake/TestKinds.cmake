# Every test is of one kind, named by its label, and has a time bound, so
# that a test that hangs fails instead of stopping the suite:
#   unit     tests inside one process (60 s)
#   e2e      the real programs, in tmux or fed through pipes (300 s)
#   package  building and checking the .deb (600 s)
# Give them to add_test tests with set_tests_properties(NAME PROPERTIES
# ${STATS_UNIT_TEST}) and to discovered tests with PROPERTIES ${STATS_UNIT_TEST}.
set(STATS_TEST_KINDS unit=60 e2e=300 package=600)
foreach(kind ${STATS_TEST_KINDS})
  string(REPLACE "=" ";" kind ${kind})
  list(GET kind 0 label)
  list(GET kind 1 seconds)
  string(TOUPPER ${label} upper)
  set(STATS_${upper}_TEST LABELS ${label} TIMEOUT ${seconds})
endforeach()

# The test that every test of the build has one kind and a time bound within
# that kind's, and the test of that check.
function(add_test_kinds_check)
  add_test(NAME testKinds.everyTestHasAKindAndATimeBound
           COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   "-DKINDS=${STATS_TEST_KINDS}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckTestKinds.cmake)
  set_tests_properties(testKinds.everyTestHasAKindAndATimeBound PROPERTIES ${STATS_UNIT_TEST})
  # The bound stops a test that never ends, and the check above finds a test
  # without kind or bound.
  add_test(NAME testKinds.aHangingTestIsStoppedAndABareTestIsFound
           COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DWORK_DIR=${CMAKE_BINARY_DIR}/test-kinds-fixture
                   "-DKINDS=${STATS_TEST_KINDS}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckTestKindsFixture.cmake)
  set_tests_properties(testKinds.aHangingTestIsStoppedAndABareTestIsFound PROPERTIES ${STATS_UNIT_TEST})
endfunction()
