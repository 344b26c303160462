# Installation and the Debian package: the three programs (stripped by
# cpack), their German manual pages gzipped with -9n, the machine-readable
# copyright and changelog.Debian.gz, Depends computed by dpkg-shlibdeps.
#   (cd build/default && cpack -G DEB)  ->  build/default/package/*.deb
include(GNUInstallDirs)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
set(packaging ${CMAKE_BINARY_DIR}/packaging)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
# A placeholder address under example.org until the project has its own.
set(CPACK_PACKAGE_CONTACT "Statistik-Lehrprogramme <statistik-lehrprogramme@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German console programs for teaching elementary statistics")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Three interactive programs for 80x25 text terminals that talk to the user
in German, written for statistics lessons at school:
  stichsim  simulates samples for a hypothesis test on a binomial model;
  binomtab  tabulates the binomial distribution B(n,p;k) and F(n,p;k);
  heiltest  compares two remedies with Fisher's one-sided exact test.
Each asks for its parameters in a dialog and shows its results on the
screen; stichsim and binomtab can also print them through lp.")
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing hands the report to lp.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
# The date of the latest entry of packaging/changelog.Debian.in; a new
# version gets a new entry there (the package check compares the versions).
set(STATS_RELEASE_DATE "Tue, 22 Dec 2026 18:15:00 +0000")

# The copyright file carries the licence text of LICENSE from its
# permission paragraph on, each line indented, empty lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(STATS_LICENSE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${packaging}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${packaging}/changelog.Debian @ONLY)

# Compressed as Debian wants them: best compression, no name or time stamp.
set(compressed)
foreach(source ${packaging}/changelog.Debian stichsim/stichsim.1 binomtab/binomtab.1 heiltest/heiltest.1)
  get_filename_component(name ${source} NAME)
  set(output ${packaging}/${name}.gz)
  add_custom_command(OUTPUT ${output} COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
                     DEPENDS ${source} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})

foreach(program stichsim binomtab heiltest)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${packaging}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
# The chart module beside the programs' folder, bin/../lib/statistik-lehrprogramme/chart:
# a private module, one level below the package's folder so that it is not
# taken for a shared library that needs ldconfig.
if(TARGET chart_cairo)
  install(TARGETS chart_cairo LIBRARY DESTINATION lib/statistik-lehrprogramme/chart)
endif()
install(FILES ${packaging}/copyright ${packaging}/changelog.Debian.gz DESTINATION ${docdir})
include(CPack)
