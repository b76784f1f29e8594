# npm packages that a folder's tools need (its package.json and lock file),
# installed with npm ci into the build tree by a test or a target of the
# folder's own, never by the page's build, which needs no npm.
# npm_package_files() copies the folder's package.json, package-lock.json
# and .npmrc beside its build and sets NPM_EXECUTABLE, to plain npm where
# there is none, so that the step that runs it says what is missing.
function(npm_package_files)
  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    set(NPM_EXECUTABLE npm PARENT_SCOPE)
  endif()
  foreach(file package.json package-lock.json .npmrc)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${file} ${CMAKE_CURRENT_BINARY_DIR}/${file} COPYONLY)
  endforeach()
endfunction()
