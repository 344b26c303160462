# Run by the test testKinds.aHangingTestIsStoppedAndABareTestIsFound
# (cmake -P): builds a small test project in WORK_DIR with a unit test that
# never ends (time bound 1 s) and a test without kind or bound, then checks
# that ctest stops the first by its bound and that CheckTestKinds.cmake
# names the second and only it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/source/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
enable_testing()
add_test(NAME hangs COMMAND sh -c "while :; do sleep 1; done")
set_tests_properties(hangs PROPERTIES LABELS unit TIMEOUT 1)
add_test(NAME bare COMMAND true)
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/source -B ${WORK_DIR}/build OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fixture project does not configure")
endif()

string(TIMESTAMP start "%s")
execute_process(COMMAND ${CTEST} --test-dir ${WORK_DIR}/build -R hangs OUTPUT_VARIABLE output ERROR_QUIET RESULT_VARIABLE result)
string(TIMESTAMP end "%s")
math(EXPR seconds "${end} - ${start}")
if(result EQUAL 0 OR NOT output MATCHES "hangs [.]+\\*\\*\\*Timeout")
  message(FATAL_ERROR "the hanging test was not stopped by its bound:\n${output}")
endif()
if(seconds GREATER 20)
  message(FATAL_ERROR "the hanging test was stopped only after ${seconds} s")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DCTEST=${CTEST} -DBUILD_DIR=${WORK_DIR}/build "-DKINDS=${KINDS}" -P
                        ${CMAKE_CURRENT_LIST_DIR}/CheckTestKinds.cmake
                ERROR_VARIABLE report RESULT_VARIABLE result)
if(result EQUAL 0 OR NOT report MATCHES "1 of 2 tests lack" OR NOT report MATCHES "bare: kind labels ''")
  message(FATAL_ERROR "the check did not name the bare test alone:\n${report}")
endif()
message(STATUS "stopped after ${seconds} s; the check named the bare test")
