# Writes OUTPUT, the header with the program's own version, the architecture it is built for and
# the commit it is built from (with "-modified" when the tree differs from it). Run at every build;
# the header is rewritten only when its text changes, so that nothing is recompiled otherwise.
# Arguments: -DSOURCE_DIR= -DOUTPUT= -DVERSION= -DARCH=
set(commit "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND head)
    set(commit ${head})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} diff-index --quiet HEAD --
                    RESULT_VARIABLE modified OUTPUT_QUIET ERROR_QUIET)
    if(NOT modified EQUAL 0)
      string(APPEND commit "-modified")
    endif()
  endif()
endif()
string(CONCAT text "// Written by cmake/version.cmake at every build.\n#pragma once\n\n"
                "#define QUARN_VERSION \"${VERSION}\"\n#define QUARN_ARCH \"${ARCH}\"\n#define QUARN_COMMIT \"${commit}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
