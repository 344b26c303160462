# The native programs carry the parts of the C++ runtime they use (linked
# static, unused sections dropped): a start without libstdc++.so to load and
# bind is about half the CPU of a short run. The sanitizer builds and the
# browser build keep their usual runtime.
if(NOT EMSCRIPTEN AND NOT STATS_SANITIZE)
  set(STATS_STATIC_RUNTIME ON)
  add_compile_options(-ffunction-sections -fdata-sections)
else()
  set(STATS_STATIC_RUNTIME OFF)
endif()

# Links `target` as a program that carries its C++ runtime.
function(stats_link_own_runtime target)
  if(STATS_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections)
    # An object of its own, not a member of a library, so that it is linked
    # before the runtime's handler would be taken from libstdc++.a.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/posix/terminate_handler.cpp)
    target_link_libraries(${target} PRIVATE common_system)
  endif()
endfunction()

# One program of the suite: its logic as a library (so that the tests, the
# benchmark and the fuzz targets drive the same code as the executable), the
# executable from main.cpp, its unit tests (fixtures in tests/fixtures), its
# end-to-end cases (tests/terminal/*.case), its benchmark and its fuzz
# targets (each fuzz/<name>.cpp becomes the executable <name>).
#
#   add_stats_program(NAME binomtab SOURCES binomtab.cpp
#                     TESTS tests/a_test.cpp ... BENCHMARKS bench/b.cpp FUZZERS fuzz/binomtab_fuzzer.cpp)
function(add_stats_program)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;TESTS;BENCHMARKS;FUZZERS" ${ARGN})
  set(name ${ARG_NAME})
  add_library(${name}_lib ${ARG_SOURCES})
  target_link_libraries(${name}_lib PUBLIC common common_chart)
  stats_include_root(${name}_lib)

  add_executable(${name} main.cpp)
  if(EMSCRIPTEN)
    target_link_libraries(${name} PRIVATE ${name}_lib common_web)
    add_web_page(${name})
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${name}_lib common_system)
  stats_link_own_runtime(${name})

  if(STATS_BUILD_TESTS AND ARG_TESTS)
    add_executable(${name}_tests ${ARG_TESTS})
    target_link_libraries(${name}_tests PRIVATE ${name}_lib common_testing GTest::gtest_main)
    # The chart tests read the PNG files back through the drawing library.
    if(TARGET PkgConfig::CAIRO)
      target_link_libraries(${name}_tests PRIVATE PkgConfig::CAIRO)
    endif()
    target_compile_definitions(${name}_tests PRIVATE FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
    gtest_discover_tests(${name}_tests PROPERTIES ${STATS_UNIT_TEST})
    add_terminal_cases(${name})
  endif()

  if(STATS_BUILD_BENCHMARKS AND ARG_BENCHMARKS)
    add_executable(${name}_bench ${ARG_BENCHMARKS})
    target_link_libraries(${name}_bench PRIVATE ${name}_lib common_doubles benchmark::benchmark)
  endif()

  if(STATS_BUILD_FUZZERS)
    foreach(source ${ARG_FUZZERS})
      get_filename_component(fuzzer ${source} NAME_WE)
      add_executable(${fuzzer} ${source})
      target_link_libraries(${fuzzer} PRIVATE ${name}_lib common_system common_doubles)
      target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()

# Makes `target`'s folder (the current source folder) includable by its
# name, "<folder>/<header>", and nothing else of the tree: a folder in the
# build tree holds a link to it and is the target's public include folder.
function(stats_include_root target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# A benchmark of whole processes (bench/process_bench.cpp) that runs the
# program against a bare loop doing the same work (the target `bare`), both
# measured in the same run; run by hand, not by ctest. The source knows
# them as PROGRAM and BARE_LOOP, and a compiled stand-in for lp as STAND_IN_LP.
# The bare loop is linked as the programs are, so that both start alike.
function(add_process_bench program bare)
  if(NOT STATS_BUILD_BENCHMARKS)
    return()
  endif()
  stats_link_own_runtime(${bare})
  add_executable(${program}_process_bench bench/process_bench.cpp)
  target_link_libraries(${program}_process_bench PRIVATE benchmark::benchmark)
  target_include_directories(${program}_process_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${program}_process_bench PRIVATE PROGRAM="$<TARGET_FILE:${program}>"
                             BARE_LOOP="$<TARGET_FILE:${bare}>" STAND_IN_LP="$<TARGET_FILE:lp_stand_in>")
  add_dependencies(${program}_process_bench ${program} ${bare} lp_stand_in)
endfunction()
