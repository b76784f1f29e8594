# The Debian package, palindrome_<version>_<architecture>.deb, for the
# machines of a school's lab, which their admin keeps with apt: the program
# where Debian keeps small console games, /usr/games, its manual page in
# section 6, compressed, and in /usr/share/doc/palindrome the learners'
# text, the licence as Debian's machine-readable copyright file and a
# changelog.  It is the install component "debian", which a plain install
# leaves out and cpack's DEB generator alone packs (cpack-project.cmake).
# Included by install.cmake on a Linux with dpkg, whose tools compute the
# package's dependencies.

set(debian ${PROJECT_BINARY_DIR}/debian)
# Debian's name for the processor the program is built for, from the GNU
# type of the compiler's libraries (aarch64-linux-gnu is arm64), so that a
# cross build's package is named for the machine it goes to.
find_program(DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(gnu_type -t ${CMAKE_LIBRARY_ARCHITECTURE})
endif()
execute_process(COMMAND ${DPKG_ARCHITECTURE} ${gnu_type} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)

# Compressed without a name or time in the gzip header, as Debian's
# packages are, so that two packs of one commit are the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${debian}/palindrome.6.gz ${debian}/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${PROJECT_BINARY_DIR}/palindrome.6 > ${debian}/palindrome.6.gz
  COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${debian}/changelog > ${debian}/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/palindrome.6 ${debian}/changelog
  COMMENT "Compressing the Debian package's manual page and changelog")
add_custom_target(debian-files ALL DEPENDS ${debian}/palindrome.6.gz ${debian}/changelog.gz)

# The changelog of a package that is its own upstream: this version, at the
# time of the sources.
file(WRITE ${debian}/changelog.new
"palindrome (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION}, packed for the machines of a school's lab.

 -- ${CPACK_PACKAGE_CONTACT}  ${palindrome_source_time}
")
configure_file(${debian}/changelog.new ${debian}/changelog COPYONLY)

# The licence, LICENSE word for word, in the copyright file's format: MIT's
# is the Expat licence there, each line indented, a blank line a dot.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(debian_copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" licence_text "${licence}")
string(STRIP "${licence_text}" licence_text)
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " licence_text "${licence_text}")
file(WRITE ${debian}/copyright.new
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Comment: The program links the system's C and C++ libraries when it starts
 and holds no code of others, whose notices it would carry.

Files: *
Copyright: ${debian_copyright}
License: Expat
 ${licence_text}
")
configure_file(${debian}/copyright.new ${debian}/copyright COPYONLY)

install(TARGETS palindrome RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian}/palindrome.6.gz DESTINATION share/man/man6
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/LIESMICH ${debian}/copyright ${debian}/changelog.gz
        DESTINATION share/doc/palindrome COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
set(CPACK_DEBIAN_FILE_NAME palindrome_${PROJECT_VERSION}_${debian_architecture}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's libraries are those of Debian's cross packages, below the
# toolchain's root, whose shlibs files name the machine's own packages
# (libc6:arm64).
list(TRANSFORM CMAKE_FIND_ROOT_PATH APPEND /lib OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
# Below the project's description, the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A small exercise with German texts for learners at a console. It asks
how many digits a palindrome should have, builds a random one from the
digits 0 to 8 that reads the same forwards and backwards, shows it, and
asks whether to try another. Each digit of its first half after the
first waits for the next second of the clock: a palindrome of 43 digits
takes about 20 seconds.")
