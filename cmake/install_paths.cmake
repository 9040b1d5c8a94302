# Install-time step of cmake/install.cmake: writes the engine registration file and the manual
# page with the absolute paths of the installed binary and variant file, and installs them. The
# registration's command line is the bare binary, which finds the sample variant file itself:
# pychess takes a command line only when it is the path of an executable. Its variant list is
# the one the installed engine announces with the sample file (which adds the file's board
# sizes), with orthodox chess first as "chess", the name the registrations use for it (pychess
# takes only a registration whose list begins with it).
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(QUARN_BINARY "${prefix}/${QUARN_INSTALL_BINDIR}/quarn")
set(QUARN_VARIANTS "${prefix}/${QUARN_INSTALL_DATADIR}/variants.txt")
set(QUARN_ENG "${prefix}/${QUARN_INSTALL_PLUGINDIR}/quarn.eng")
set(QUARN_LOGO "${prefix}/${QUARN_INSTALL_LOGODIR}/quarn.png")

file(MAKE_DIRECTORY "${QUARN_STAGE_DIR}")
file(WRITE "${QUARN_STAGE_DIR}/protover.in" "protover 2\nquit\n")
execute_process(COMMAND "$ENV{DESTDIR}${QUARN_BINARY}" "$ENV{DESTDIR}${QUARN_VARIANTS}"
  INPUT_FILE "${QUARN_STAGE_DIR}/protover.in"
  OUTPUT_VARIABLE features RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT features MATCHES "feature variants=\"normal,([^\"]+)\"")
  message(FATAL_ERROR "The installed engine $ENV{DESTDIR}${QUARN_BINARY} announces no variants (${status})")
endif()
set(QUARN_ENG_VARIANTS "chess,${CMAKE_MATCH_1}")

configure_file("${QUARN_SOURCE_DIR}/data/quarn.eng.in" "${QUARN_STAGE_DIR}/quarn.eng" @ONLY)
configure_file("${QUARN_SOURCE_DIR}/doc/quarn.6.in" "${QUARN_STAGE_DIR}/quarn.6" @ONLY)
file(INSTALL DESTINATION "${prefix}/${QUARN_INSTALL_PLUGINDIR}" TYPE FILE FILES "${QUARN_STAGE_DIR}/quarn.eng")
file(INSTALL DESTINATION "${prefix}/${QUARN_INSTALL_MANDIR}/man6" TYPE FILE FILES "${QUARN_STAGE_DIR}/quarn.6")
