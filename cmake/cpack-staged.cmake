# Run by cpack on the staged files before it packs them
# (CPACK_PRE_BUILD_SCRIPTS).  The folders an install makes take the
# installer's umask, whatever CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
# says; a download's folders get the modes an install means, so that two
# packers' archives agree.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
