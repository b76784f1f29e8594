# Where an install puts the program and its texts, and the downloads cpack
# makes of that install.  The web build installs its page alone
# (web/CMakeLists.txt).

include(GNUInstallDirs)
# The learners' text names the downloads of this version.  A Windows folder
# holds it and the licence beside the program, with the names and line ends
# Notepad expects.
if(WIN32)
  configure_file(doc/LIESMICH LIESMICH.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS palindrome RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/LIESMICH.txt
                ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  if(MINGW)
    # The static program holds parts of MinGW-w64's runtime, whose notices
    # travel with it.
    configure_file(doc/THIRD-PARTY-NOTICES THIRD-PARTY-NOTICES.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION .)
  endif()
elseif(NOT EMSCRIPTEN)
  # The manual page names this version, and the day of the last commit.
  configure_file(man/palindrome.6 palindrome.6 @ONLY)
  install(TARGETS palindrome RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/palindrome.6
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${PROJECT_BINARY_DIR}/LIESMICH LICENSE
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The downloads: palindrome-<version>-win64.zip from the Windows build,
# palindrome-<version>-Linux.tar.gz and -macOS.tar.gz from the others.  The
# zip holds the files at its top, since Windows' "Extract all" already makes
# a folder named after it; a tar.gz keeps a top folder of its own, as Unix
# users expect.  The web build's download is its page as it is, opened by
# the learner with no unpacking: cpack's External generator stages it, and
# web/cpack-page.cmake hands it on.
if(EMSCRIPTEN)
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/web/cpack-page.cmake)
  set(CPACK_SYSTEM_NAME web)
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ)
endif()
# A Mac's would be named after its kernel, Darwin, which few of its users
# know; macOS is the name they do.
if(APPLE)
  set(CPACK_SYSTEM_NAME macOS)
endif()
set(CPACK_STRIP_FILES ON)
# Two packs of one commit are the same bytes: see cpack-project.cmake.
set(CPACK_PALINDROME_SOURCE_DATE_EPOCH ${palindrome_source_date_epoch})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-staged.cmake)
include(CPack)
