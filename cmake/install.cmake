# Where an install puts the program and its texts, and the downloads cpack
# makes of that install.  The web build installs its page alone.

include(GNUInstallDirs)
# The learners' text names the downloads of this version.  A Windows folder
# holds it and the licence beside the program, with the names and line ends
# Notepad expects; the learners' text, German with its umlauts, begins with
# UTF-8's byte order mark, by which every Notepad reads it as UTF-8.
if(WIN32)
  string(ASCII 239 187 191 byte_order_mark)
  file(READ doc/LIESMICH learners_text)
  # Read here, not configured: CMake must know to configure anew when it
  # changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/LIESMICH)
  file(WRITE ${PROJECT_BINARY_DIR}/LIESMICH.txt.in "${byte_order_mark}${learners_text}")
  configure_file(${PROJECT_BINARY_DIR}/LIESMICH.txt.in LIESMICH.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS palindrome RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/LIESMICH.txt
                ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  if(palindrome_notices)
    configure_file(${palindrome_notices} THIRD-PARTY-NOTICES.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION .)
  endif()
elseif(NOT EMSCRIPTEN)
  # The manual page names this version, and the day of the last commit.
  configure_file(man/palindrome.6 palindrome.6 @ONLY)
  install(TARGETS ${palindrome_download_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/palindrome.6
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${PROJECT_BINARY_DIR}/LIESMICH LICENSE
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(palindrome_notices)
    install(FILES ${palindrome_notices} DESTINATION ${CMAKE_INSTALL_DOCDIR}
            RENAME THIRD-PARTY-NOTICES)
  endif()
endif()

# Who answers for the packages: a placeholder that a school may replace by
# its own address when it packs them for its machines.
set(CPACK_PACKAGE_CONTACT "The palindrome authors <palindrome@example.org>"
    CACHE STRING "Who answers for the packages, as Name <address>")

# The downloads: palindrome-<version>-win64.zip from the Windows build,
# palindrome-<version>-Linux.tar.gz, -Linux-aarch64.tar.gz and
# -macOS.tar.gz from the others.  The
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
  # On a Linux with Debian's tools, a Debian package too.
  find_program(DPKG dpkg)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND DPKG AND DPKG_SHLIBDEPS)
    include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
endif()
# A Mac's would be named after its kernel, Darwin, which few of its users
# know; macOS is the name they do.  A Linux download for another processor
# than a PC's names it (uname -m tells it), as Linux-aarch64 for a
# Raspberry Pi with its 64-bit system.
if(APPLE)
  set(CPACK_SYSTEM_NAME macOS)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_STRIP_FILES ON)
# Two packs of one commit are the same bytes: see cpack-project.cmake.
set(CPACK_PALINDROME_SOURCE_DATE_EPOCH ${palindrome_source_date_epoch})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-staged.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-debian-modes.cmake)
include(CPack)

# The download's file name, which the tests and the docs' checks are told:
# as CPack's own configuration names it.
function(read_package_file_name)
  include(${PROJECT_BINARY_DIR}/CPackConfig.cmake)
  set(package_file_name ${CPACK_PACKAGE_FILE_NAME} PARENT_SCOPE)
endfunction()
read_package_file_name()
if(EMSCRIPTEN)
  # The page alone, which holds the program, its licence and its notices.
  set(palindrome_download ${PROJECT_NAME}-${PROJECT_VERSION}.html)
  install(FILES $<TARGET_PROPERTY:page,PAGE_FILE> DESTINATION . RENAME ${palindrome_download})
elseif(WIN32)
  set(palindrome_download ${package_file_name}.zip)
else()
  set(palindrome_download ${package_file_name}.tar.gz)
endif()
