# Hardening of the release builds (Release, RelWithDebInfo), as Debian
# builds its packages: fortified libc calls, stack protector, position
# independent executables, relocations read-only and bound at start.
# Debug builds (sanitizers, fuzzing) and the browser build go without.
if(NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(release "$<CONFIG:Release,RelWithDebInfo>")
  add_compile_definitions($<${release}:_FORTIFY_SOURCE=2>)
  add_compile_options($<${release}:-fstack-protector-strong>)
  add_link_options($<${release}:LINKER:-z,relro,-z,now>)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
