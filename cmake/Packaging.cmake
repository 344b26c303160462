# Installation: the three programs, their manual pages (English in man1,
# German in de/man1), the chart module, a desktop entry per program, the
# README and the licence, the worksheet example (made by the built binomtab)
# and, when STATS_WEB_SITE names a built site, the web edition with a desktop
# entry that opens its index. The Debian package (debian/) builds on this:
#   cmake --install build/default --prefix /usr/local
include(GNUInstallDirs)
set(STATS_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
set(STATS_DATA_DIR ${CMAKE_INSTALL_DATAROOTDIR}/${PROJECT_NAME})
set(STATS_WEB_SITE "" CACHE PATH
    "A built site of the web edition (build/web/site of the web preset) to install with the programs")

foreach(program stichsim binomtab heiltest)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${program}/${program}.en.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME ${program}.1)
    install(FILES ${program}/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
    install(FILES packaging/applications/${PROJECT_NAME}-${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  endif()
endforeach()
# The chart module beside the programs' folder, bin/../lib/statistik-lehrprogramme/chart:
# a private module, one level below the package's folder so that it is not
# taken for a shared library that needs ldconfig.
if(TARGET chart_cairo)
  install(TARGETS chart_cairo LIBRARY DESTINATION lib/statistik-lehrprogramme/chart)
endif()
install(FILES README.md LICENSE DESTINATION ${STATS_DOC_DIR})

# The worksheet example: a CSV table and a chart, both made by one command of
# the built binomtab (packaging/examples/arbeitsblatt.sh, run here); not
# in the sanitizer and fuzzing builds, whose programs are for tests only.
if(TARGET binomtab AND TARGET chart_cairo AND NOT STATS_SANITIZE AND NOT STATS_BUILD_FUZZERS)
  set(examples ${CMAKE_BINARY_DIR}/examples)
  set(example ${examples}/binomtab-20-0.5)
  add_custom_command(
    OUTPUT ${example}.csv ${example}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${examples}
    COMMAND sh -c "cd \"$1\" && PATH=\"$2:$PATH\" sh \"$3\"" sh ${examples} $<TARGET_FILE_DIR:binomtab>
            ${PROJECT_SOURCE_DIR}/packaging/examples/arbeitsblatt.sh
    DEPENDS binomtab chart_cairo ${PROJECT_SOURCE_DIR}/packaging/examples/arbeitsblatt.sh VERBATIM)
  add_custom_target(worksheet_example ALL DEPENDS ${example}.csv ${example}.png)
  install(FILES packaging/examples/README packaging/examples/arbeitsblatt.sh ${example}.csv ${example}.png
          DESTINATION ${STATS_DOC_DIR}/examples)
endif()

# The web edition from a site built elsewhere (it needs Emscripten): the
# index and the three single-file pages, and the menu entry that opens it in
# the default browser (through a small script in libexec).
if(STATS_WEB_SITE)
  set(pages index.html stichsim.html binomtab.html heiltest.html)
  set(files)
  foreach(page ${pages})
    if(NOT EXISTS ${STATS_WEB_SITE}/${page})
      message(FATAL_ERROR "STATS_WEB_SITE=${STATS_WEB_SITE} lacks ${page}: build it with cmake --preset web")
    endif()
    list(APPEND files ${STATS_WEB_SITE}/${page})
  endforeach()
  set(STATS_WEB_INDEX ${CMAKE_INSTALL_FULL_DATADIR}/${PROJECT_NAME}/web/index.html)
  set(STATS_WEB_OPENER ${CMAKE_INSTALL_FULL_LIBEXECDIR}/${PROJECT_NAME}/open-web-site)
  configure_file(packaging/applications/open-web-site.in ${CMAKE_BINARY_DIR}/applications/open-web-site @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/applications/open-web-site DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME})
  configure_file(packaging/applications/${PROJECT_NAME}-web.desktop.in
                 ${CMAKE_BINARY_DIR}/applications/${PROJECT_NAME}-web.desktop @ONLY)
  install(FILES ${files} DESTINATION ${STATS_DATA_DIR}/web)
  install(FILES ${CMAKE_BINARY_DIR}/applications/${PROJECT_NAME}-web.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
endif()
