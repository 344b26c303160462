# The web edition: each program compiled to WebAssembly and put into a
# single-file page (build/web/site/PROGRAM.html) beside index.html.
set(STATS_WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(STATS_XTERM_DIR ${STATS_WEB_DIR}/node_modules/@xterm/xterm)
set(STATS_SITE_DIR ${CMAKE_BINARY_DIR}/site)
if(NOT EXISTS ${STATS_XTERM_DIR}/lib/xterm.js)
  message(FATAL_ERROR "xterm.js is missing in ${STATS_XTERM_DIR}: run scripts/install-web-deps")
endif()
find_program(STATS_NODE node REQUIRED)

# The programs end by exceptions (runtime error stop, Ctrl-C, program end).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

configure_file(${STATS_WEB_DIR}/index.html ${STATS_SITE_DIR}/index.html COPYONLY)

function(add_web_page program)
  # Key waits unwind to the page and resume (Asyncify); the WebAssembly is
  # embedded in the script, which createProgram() starts. The page reads a
  # command-line run's chart file from the module's file system (FS).
  target_link_options(${program} PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sSINGLE_FILE=1 -sMODULARIZE=1
                      -sEXPORT_NAME=createProgram -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
                      -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS)
  set(page ${STATS_SITE_DIR}/${program}.html)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${STATS_NODE} ${STATS_WEB_DIR}/build-page.js ${program} $<TARGET_FILE:${program}> ${STATS_XTERM_DIR} ${page}
    DEPENDS ${program} ${STATS_WEB_DIR}/build-page.js ${STATS_WEB_DIR}/page.html ${STATS_WEB_DIR}/page.js
            ${STATS_WEB_DIR}/page.css ${STATS_WEB_DIR}/help/${program}.html ${STATS_WEB_DIR}/help/common.html
            ${STATS_XTERM_DIR}/lib/xterm.js
    VERBATIM)
  add_custom_target(${program}_page ALL DEPENDS ${page})
endfunction()

# The pages in headless Chromium: each program's terminal cases from
# file://, one case over HTTP, and what the page adds (print view, restart,
# sizing, touch keys, copying, printing the screen, accessibility, help,
# "Direkt berechnen" against the native command line's output).
enable_testing()
include(${PROJECT_SOURCE_DIR}/cmake/TestKinds.cmake)
set(STATS_WEB_TESTS ${STATS_WEB_DIR}/tests)
function(add_web_tests program)
  file(GLOB cases ${PROJECT_SOURCE_DIR}/${program}/tests/terminal/*.case)
  add_test(NAME web.${program}.terminalCases COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/run-cases.js ${STATS_SITE_DIR} ${cases})
endfunction()
foreach(program stichsim binomtab heiltest)
  add_web_tests(${program})
endforeach()
add_test(NAME web.binomtab.overHttp COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/run-cases.js ${STATS_SITE_DIR} --http
                                            ${PROJECT_SOURCE_DIR}/binomtab/tests/terminal/road20.case)
add_test(NAME web.pageChecks COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/page-checks.js ${STATS_SITE_DIR}
                                             ${PROJECT_SOURCE_DIR}/binomtab/tests/fixtures/print_n1000.txt)
add_test(NAME web.classroomChecks COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/classroom-checks.js ${STATS_SITE_DIR})
add_test(NAME web.directChecks COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/direct-checks.js ${STATS_SITE_DIR})
set_tests_properties(web.stichsim.terminalCases web.binomtab.terminalCases web.heiltest.terminalCases
                     web.binomtab.overHttp web.pageChecks web.classroomChecks web.directChecks
                     PROPERTIES ${STATS_E2E_TEST})
