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
# Optimised across the whole program. -O2: the first table of binomtab
# 65534 0.5 comes about a fifth sooner than with -Oz, for 5 % more page;
# the code that runs once a run is compiled for size (below). No run-time
# type information: nothing asks for it but the catching of exceptions,
# which keeps it for the types thrown.
add_compile_options(-O2 -flto -fno-rtti)
add_link_options(-O2 -flto)
# Binaryen's optimiser folds every function with a single caller into it,
# whatever its size (the compiler's noinline does not reach it); beyond 100
# of its nodes such a function stays on its own. The engine compiles each
# function of the module at its first call, and a large caller with
# everything folded in is compiled whole even where most of it does not
# run: binomtab's table with the exponential and the square root inside,
# which the far case and the near case each leave out, came out a third
# larger. (An option of the optimiser given with the extra passes holds for
# all its passes.)
add_link_options(-sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=100)

configure_file(${STATS_WEB_DIR}/index.html ${STATS_SITE_DIR}/index.html COPYONLY)

# The pages' unpacker (unpack.cpp): a WebAssembly module of its own, with
# no imports, small enough for the browser to compile it at once. The
# packing is Python's lzma module (the compiler's Python).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(STATS_UNPACK_WASM ${CMAKE_BINARY_DIR}/unpack/unpack.wasm)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/unpack)
add_custom_command(
  OUTPUT ${STATS_UNPACK_WASM}
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -Os -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror --no-entry
          -sSTANDALONE_WASM -sTOTAL_STACK=4096 -sINITIAL_MEMORY=65536 -sALLOW_MEMORY_GROWTH
          ${STATS_WEB_DIR}/unpack.cpp -o ${STATS_UNPACK_WASM}
  DEPENDS ${STATS_WEB_DIR}/unpack.cpp
  VERBATIM)
add_custom_target(web_unpack DEPENDS ${STATS_UNPACK_WASM})

# The most a program's page may weigh gzipped (gzip -9): a first visit
# loads it whole. The page's build fails with its figure beyond it.
set(STATS_PAGE_GZIP_LIMIT 160000 CACHE STRING "Largest gzipped size of a program's page in bytes")

# Lists of function names per program (asyncify_remove.json,
# exception_catchers.json): those of "every program" and the program's own,
# each name in double quotes.
# The bitcode reader of the compiler's LLVM.
find_program(STATS_LLVM_DIS NAMES llvm-dis-14 llvm-dis REQUIRED)
function(stats_web_names file program result)
  file(READ ${PROJECT_SOURCE_DIR}/common/web/${file} lists)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/common/web/${file})
  set(names "")
  foreach(part "every program" ${program})
    string(JSON own GET ${lists} ${part})
    string(JSON count LENGTH ${own})
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON name GET ${own} ${i})
        list(APPEND names "\"${name}\"")
      endforeach()
    endif()
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

# The smaller runtime: the small allocator, 64-bit integers passed to
# JavaScript as BigInt (no wrappers), TextDecoder always there, and only
# the module options the page passes read.
set(STATS_WEB_SMALL_RUNTIME -sMALLOC=emmalloc -sWASM_BIGINT -sTEXTDECODER=2
    "-sINCOMING_MODULE_JS_API=[arguments,print,printErr,instantiateWasm]")

function(add_web_page program)
  # Key waits unwind to the page and resume (Asyncify); createProgram()
  # starts the program. The WebAssembly (PROGRAM.wasm beside the script)
  # goes into the page with the script, so that the page needs no fetch.
  # The module has no file system: a command-line run's chart file is
  # handed to the page (page_files.cpp), which reads it with FS.readFile
  # (page_files.js).
  # Asyncify instruments every function that may be on the stack when a
  # key wait unwinds it, and takes any call that can throw for one: the
  # functions in asyncify_remove.json (strings, containers, allocation,
  # number formatting and arithmetic, the renderer and the key decoder,
  # printf) never wait for a key, and stay as they are, smaller and faster.
  # The list holds those of every program and those each program has (a
  # name no function of the program matches is a warning of the linker).
  # The key wait (pageWaitInput, web_console.cpp) is an import that unwinds,
  # beside emscripten_sleep.
  stats_web_names(asyncify_remove.json ${program} removeList)
  list(JOIN removeList ", " removeList)
  set(removeFile ${CMAKE_BINARY_DIR}/asyncify/${program}_remove.json)
  file(CONFIGURE OUTPUT ${removeFile} CONTENT "[${removeList}]\n")
  # Exceptions: the programs end by them, and a runtime error stop is one.
  # Only the functions in exception_catchers.json catch (each marked
  # STATS_CATCHES_EXCEPTIONS); every other call goes on without the
  # JavaScript round trip that lets an exception be caught in its caller,
  # which would make the module a third larger and its calls slower.
  # check_exception_catchers.js checks the program's code (LLVM bitcode)
  # against the list.
  stats_web_names(exception_catchers.json ${program} catchers)
  set(catchersFile ${CMAKE_BINARY_DIR}/exceptions/${program}_catchers.json)
  list(JOIN catchers ", " catchersList)
  file(CONFIGURE OUTPUT ${catchersFile} CONTENT "[${catchersList}]\n")
  set(pageFiles ${PROJECT_SOURCE_DIR}/common/web/page_files.js)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${removeFile} ${catchersFile} ${pageFiles})
  target_link_options(${program} PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IMPORTS=[pageWaitInput]
                      -sASYNCIFY_REMOVE=@${removeFile}
                      -sEXCEPTION_CATCHING_ALLOWED=@${catchersFile} -sMODULARIZE=1
                      -sEXPORT_NAME=createProgram -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
                      -sFILESYSTEM=0 --pre-js ${pageFiles} ${STATS_WEB_SMALL_RUNTIME})
  set(page ${STATS_SITE_DIR}/${program}.html)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${STATS_NODE} ${PROJECT_SOURCE_DIR}/common/web/check_exception_catchers.js ${program} ${STATS_LLVM_DIS}
            ${catchersFile} $<TARGET_OBJECTS:${program}> $<TARGET_OBJECTS:${program}_lib> $<TARGET_OBJECTS:common>
            $<TARGET_OBJECTS:common_chart> $<TARGET_OBJECTS:common_vt> $<TARGET_OBJECTS:common_web>
    COMMAND ${STATS_NODE} ${STATS_WEB_DIR}/build-page.js ${program} $<TARGET_FILE:${program}>
            $<TARGET_FILE_DIR:${program}>/${program}.wasm ${STATS_XTERM_DIR} ${page} ${STATS_PAGE_GZIP_LIMIT}
            ${STATS_UNPACK_WASM} ${Python3_EXECUTABLE}
    DEPENDS ${program} ${catchersFile} ${STATS_UNPACK_WASM} ${PROJECT_SOURCE_DIR}/common/web/check_exception_catchers.js
            ${STATS_WEB_DIR}/build-page.js ${STATS_WEB_DIR}/page.html ${STATS_WEB_DIR}/page.js ${STATS_WEB_DIR}/page.css
            ${STATS_WEB_DIR}/help/${program}.html ${STATS_WEB_DIR}/help/common.html ${STATS_XTERM_DIR}/lib/xterm.js
    VERBATIM COMMAND_EXPAND_LISTS)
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
# The site as the release's zip: made twice with the same bytes, unpacked
# into another folder, its index and pages run from file://.
add_test(NAME web.zipRunsFromFile COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-web-zip ${STATS_SITE_DIR})
# The unpacker on streams of every kind of symbol and context setting.
add_test(NAME web.unpackerChecks COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/unpack-checks.js ${STATS_UNPACK_WASM}
                                         ${Python3_EXECUTABLE})
set_tests_properties(web.unpackerChecks PROPERTIES ${STATS_UNIT_TEST})
add_test(NAME web.classroomChecks COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/classroom-checks.js ${STATS_SITE_DIR})
add_test(NAME web.directChecks COMMAND ${STATS_NODE} ${STATS_WEB_TESTS}/direct-checks.js ${STATS_SITE_DIR})
set_tests_properties(web.stichsim.terminalCases web.binomtab.terminalCases web.heiltest.terminalCases
                     web.binomtab.overHttp web.pageChecks web.zipRunsFromFile web.classroomChecks web.directChecks
                     PROPERTIES ${STATS_E2E_TEST})

# Code that runs once a run (the command line, its operands and options,
# the CSV and text writers, the charts) is compiled for size; the dialog's
# hot paths (the console, the screen, the arithmetic, the tables) stay at
# -O2. Called once the programs' folders are known.
function(stats_web_compile_for_size)
  set(root ${PROJECT_SOURCE_DIR})
  set(common arguments.cpp command_line.cpp csv_writer.cpp text_writer.cpp visible_text.cpp chart/chart.cpp
             chart/chart_option.cpp chart/text_chart.cpp chart/chart_layout.cpp chart/chart_font_metrics.cpp
             chart/chart_file.cpp chart/chart_svg.cpp)
  list(TRANSFORM common PREPEND ${root}/common/)
  set_source_files_properties(${common} DIRECTORY ${root}/common PROPERTIES COMPILE_OPTIONS -Oz)
  foreach(program binomtab stichsim heiltest)
    file(GLOB sources ${root}/${program}/command_line.cpp ${root}/${program}/*_chart.cpp)
    set_source_files_properties(${sources} DIRECTORY ${root}/${program} PROPERTIES COMPILE_OPTIONS -Oz)
  endforeach()
endfunction()
