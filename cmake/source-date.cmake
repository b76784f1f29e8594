# The time the downloads and the manual page carry, so that two packs of one
# commit are the same bytes:
#   palindrome_source_date_epoch  seconds since 1970
#   palindrome_source_date        that day, YYYY-MM-DD in UTC
#   palindrome_source_time        that time as a Debian changelog gives it
# It is $SOURCE_DATE_EPOCH if set (the convention of reproducible builds),
# else the time of the last commit, else, outside a git checkout, the time of
# the newest file of the sources.

set(palindrome_source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")

if(palindrome_source_date_epoch STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only this project's own checkout counts, not one the sources happen to
    # lie in.
    execute_process(
      COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --git-path logs/HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE git_paths RESULT_VARIABLE git_failed
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT git_failed)
      string(REPLACE "\n" ";" git_paths "${git_paths}")
      list(GET git_paths 0 git_top)
      list(GET git_paths 1 git_head_log)
      get_filename_component(git_top "${git_top}" REALPATH)
      get_filename_component(source_top "${PROJECT_SOURCE_DIR}" REALPATH)
      if(git_top STREQUAL source_top)
        execute_process(
          COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
          WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
          OUTPUT_VARIABLE palindrome_source_date_epoch
          OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        # Every commit, checkout or reset writes HEAD's log: configure anew
        # then, so that the date follows.
        get_filename_component(git_head_log "${git_head_log}" REALPATH
                               BASE_DIR ${PROJECT_SOURCE_DIR})
        if(EXISTS "${git_head_log}")
          set_property(DIRECTORY APPEND PROPERTY
                       CMAKE_CONFIGURE_DEPENDS "${git_head_log}")
        endif()
      endif()
    endif()
  endif()
endif()

if(palindrome_source_date_epoch STREQUAL "")
  # Every file of the sources counts, whatever a download is made of: not
  # what builds, packs or tests leave in them.
  file(GLOB_RECURSE inputs LIST_DIRECTORIES false RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/*)
  file(RELATIVE_PATH build_tree ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  list(FILTER inputs EXCLUDE REGEX "^(build|dist|${build_tree})/|(^|/)(node_modules|__pycache__|\\.git)/")
  set(palindrome_source_date_epoch 0)
  foreach(input IN LISTS inputs)
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/${input} modified "%s" UTC)
    if(modified GREATER palindrome_source_date_epoch)
      set(palindrome_source_date_epoch ${modified})
    endif()
  endforeach()
endif()

if(NOT palindrome_source_date_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR
    "SOURCE_DATE_EPOCH must be whole seconds since 1970, not "
    "\"${palindrome_source_date_epoch}\"")
endif()

# string(TIMESTAMP) formats $SOURCE_DATE_EPOCH instead of the current time.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${palindrome_source_date_epoch})
string(TIMESTAMP palindrome_source_date "%Y-%m-%d" UTC)
string(TIMESTAMP palindrome_source_time "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
