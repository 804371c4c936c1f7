# The saver installed on a Linux desktop, and its .deb (scripts/build-deb.sh).
#
#   libexec/xscreensaver/   vantorel, vantorel-hack and plane.swf beside them: the folder
#                           xscreensaver looks for its programs in
#   bin/vantorel            a link to the saver, so that it is on PATH
#   share/applications/vantorel.desktop               opens the settings dialog
#   share/applications/screensavers/vantorel.desktop  the hack, for the MATE and Xfce savers
#   share/xscreensaver/config/vantorel-hack.xml        the hack, for xscreensaver's settings
#   share/icons/hicolor/scalable/apps/vantorel.svg
if(NOT TARGET vantorel OR NOT TARGET vantorel-hack)
  return()
endif()

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(packaging ${CMAKE_SOURCE_DIR}/packaging/linux)
set(hack_dir ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(VANTOREL_VERSION ${PROJECT_VERSION})
set(VANTOREL_MAINTAINER "Vantorel developers <maintainers@vantorel.invalid>" CACHE STRING
    "Name <address> of the package's maintainer")

install(TARGETS vantorel vantorel-hack RUNTIME DESTINATION ${hack_dir})
install(FILES ${VANTOREL_BIN_DIR}/plane.swf DESTINATION ${hack_dir})
install(FILES ${packaging}/vantorel-hack.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${packaging}/vantorel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The files that name installed paths are written when installing, for the prefix of that
# install (cmake --install --prefix, or the package's /usr), not the one configured. The
# link on PATH is relative, so the tree may be moved. Compressed files carry no time stamp
# (gzip -n), so two builds give the same bytes.
file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${hack_dir}/vantorel)
set(staged ${CMAKE_BINARY_DIR}/packaging)
install(CODE "
  set(VANTOREL_VERSION \"${VANTOREL_VERSION}\")
  set(VANTOREL_MAINTAINER \"${VANTOREL_MAINTAINER}\")
  set(VANTOREL_HACK_DIR_FULL \"\${CMAKE_INSTALL_PREFIX}/${hack_dir}\")
  set(VANTOREL_HACK_FULL_PATH \"\${VANTOREL_HACK_DIR_FULL}/vantorel-hack\")
  configure_file(\"${packaging}/vantorel.desktop.in\" \"${staged}/applications/vantorel.desktop\" @ONLY)
  configure_file(\"${packaging}/vantorel-screensaver.desktop.in\" \"${staged}/screensavers/vantorel.desktop\" @ONLY)
  configure_file(\"${packaging}/vantorel.1\" \"${staged}/vantorel.1\" @ONLY)
  configure_file(\"${packaging}/changelog\" \"${staged}/changelog\" @ONLY)
  foreach(name vantorel.1 changelog)
    execute_process(COMMAND gzip -9nf \"${staged}/\${name}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"gzip failed on ${staged}/\${name}\")
    endif()
  endforeach()
  file(INSTALL \"${staged}/applications/vantorel.desktop\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  file(INSTALL \"${staged}/screensavers/vantorel.desktop\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/screensavers\")
  file(INSTALL \"${staged}/vantorel.1.gz\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
  file(INSTALL \"${staged}/changelog.gz\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantorel\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(REMOVE \"\${link}\")
  file(CREATE_LINK \"${link_target}\" \"\${link}\" SYMBOLIC)
  message(STATUS \"Installing: \${link} -> ${link_target}\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VANTOREL_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver that plays a Flash movie")
set(CPACK_PACKAGE_DESCRIPTION "Vantorel plays a Flash movie (.swf) full screen with its own SWF
engine, shows a live preview, and has a small settings dialog for the
movie, the background colour and the playback quality. It comes with
vantorel-hack, which plays the same movie as one of the programs of
xscreensaver and of the MATE and Xfce screen savers.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, xscreensaver | mate-screensaver | xfce4-screensaver")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
