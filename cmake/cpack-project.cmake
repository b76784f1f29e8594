# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): two packs of one
# commit must be the same bytes.  CMake's archive writer stamps every entry
# with $SOURCE_DATE_EPOCH instead of the staged files' times and then leaves
# the gzip header's time out; strip stamps a Windows program's header with it.
# What is set here reaches both, and a packer's own value goes first.

# An older cpack would pack all the same, without a word, but skip
# cpack-staged.cmake (so the folders' modes would follow the packer's umask)
# and, for the web build, hand on no page at all.
if(CMAKE_VERSION VERSION_LESS 3.19)
  message(FATAL_ERROR "Packing needs cpack 3.19 or newer, not ${CMAKE_VERSION}.")
endif()

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_PALINDROME_SOURCE_DATE_EPOCH}")
endif()

# A zip holds its entries' times as local time: packed in UTC, it does not
# depend on the packer's time zone.
set(ENV{TZ} UTC0)

# The Debian package is the install component "debian" alone, below /usr
# (debian.cmake); the archives hold what a plain install does.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL debian)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
endif()
