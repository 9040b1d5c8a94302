# Installation in the layout of Debian's games: the binary in games/, the sample variant file in
# share/games/quarn/, the manual page in section 6, and the engine registration file and the logo
# that xboard finds in share/games/plugins/ (it looks under /usr and /usr/local). Every directory is
# relative to the prefix: "cmake --install BUILD --prefix DIR", or "make install PREFIX=DIR".
set(QUARN_INSTALL_BINDIR "games" CACHE STRING "Directory of the binary, below the prefix")
set(QUARN_INSTALL_DATADIR "share/games/quarn" CACHE STRING "Directory of the sample variant file, below the prefix")
set(QUARN_INSTALL_MANDIR "share/man" CACHE STRING "Directory of the manual sections, below the prefix")
set(QUARN_INSTALL_PLUGINDIR "share/games/plugins/xboard" CACHE STRING "Directory of xboard's engine registrations, below the prefix")
set(QUARN_INSTALL_LOGODIR "share/games/plugins/logos" CACHE STRING "Directory of the engines' logos, below the prefix")

# The installed binary finds the sample variant file by this path from its own directory, so that
# it offers the sample variants when started without a file, as the registration starts it.
file(RELATIVE_PATH QUARN_SAMPLE_VARIANTS /prefix/${QUARN_INSTALL_BINDIR} /prefix/${QUARN_INSTALL_DATADIR}/variants.txt)
target_compile_definitions(quarn PRIVATE QUARN_SAMPLE_VARIANTS="${QUARN_SAMPLE_VARIANTS}")

# The manual page as "make install" would install it with the configured prefix, to be read before
# installing: man -l BUILD/quarn.6.
set(QUARN_BINARY "${CMAKE_INSTALL_PREFIX}/${QUARN_INSTALL_BINDIR}/quarn")
set(QUARN_VARIANTS "${CMAKE_INSTALL_PREFIX}/${QUARN_INSTALL_DATADIR}/variants.txt")
set(QUARN_ENG "${CMAKE_INSTALL_PREFIX}/${QUARN_INSTALL_PLUGINDIR}/quarn.eng")
set(QUARN_LOGO "${CMAKE_INSTALL_PREFIX}/${QUARN_INSTALL_LOGODIR}/quarn.png")
configure_file(${CMAKE_SOURCE_DIR}/doc/quarn.6.in ${CMAKE_BINARY_DIR}/quarn.6 @ONLY)

install(TARGETS quarn RUNTIME DESTINATION ${QUARN_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/variants.txt DESTINATION ${QUARN_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/quarn.png DESTINATION ${QUARN_INSTALL_LOGODIR})

# The registration file and the manual page name the installed files by their absolute paths, so
# that the interfaces start the engine whatever their search path: they are written when the
# prefix is known, at install time.
install(CODE "
  set(QUARN_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(QUARN_STAGE_DIR \"${CMAKE_BINARY_DIR}/install-stage\")
  set(QUARN_INSTALL_BINDIR \"${QUARN_INSTALL_BINDIR}\")
  set(QUARN_INSTALL_DATADIR \"${QUARN_INSTALL_DATADIR}\")
  set(QUARN_INSTALL_MANDIR \"${QUARN_INSTALL_MANDIR}\")
  set(QUARN_INSTALL_PLUGINDIR \"${QUARN_INSTALL_PLUGINDIR}\")
  set(QUARN_INSTALL_LOGODIR \"${QUARN_INSTALL_LOGODIR}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_paths.cmake)
