# What a desktop installation adds to the programs themselves (the manual
# page, the menu entry and its icon, the MIME type of view files), and the Debian package of it all,
# made with `cpack -G DEB` (scripts/package). The package holds whatever the
# install rules of the engine and the shell install, under /usr.

include(GNUInstallDirs)

set(VISTREL_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

# Debian installs manual pages and change logs compressed; -n keeps the
# build's time stamp out of the archive, so a file always gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(VISTREL_PACKAGING_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)
function(vistrel_gzip source compressed)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
endfunction()

configure_file(${VISTREL_PACKAGING_DIR}/vistrel3d.1
               ${VISTREL_PACKAGING_BINARY_DIR}/vistrel3d.1 @ONLY)
set(VISTREL_MANUAL ${VISTREL_PACKAGING_BINARY_DIR}/vistrel3d.1.gz)
vistrel_gzip(${VISTREL_PACKAGING_BINARY_DIR}/vistrel3d.1 ${VISTREL_MANUAL})
set(VISTREL_CHANGELOG ${VISTREL_PACKAGING_BINARY_DIR}/changelog.gz)
vistrel_gzip(${VISTREL_PACKAGING_DIR}/changelog ${VISTREL_CHANGELOG})
add_custom_target(vistrel_packaging_files ALL
                  DEPENDS ${VISTREL_MANUAL} ${VISTREL_CHANGELOG})

# The package's version is the project's; its change log must say so.
file(STRINGS ${VISTREL_PACKAGING_DIR}/changelog VISTREL_CHANGELOG_TOP
     LIMIT_COUNT 1)
if(NOT VISTREL_CHANGELOG_TOP MATCHES "^vistrel3d \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog does not begin with an entry for "
                  "version ${PROJECT_VERSION}: add one before packaging")
endif()

# The shell is not meant to be run by hand; its name leads to the engine's
# page, which describes it.
file(CREATE_LINK vistrel3d.1.gz ${VISTREL_PACKAGING_BINARY_DIR}/vistrel3d-wish.1.gz
     SYMBOLIC)
install(FILES ${VISTREL_MANUAL} ${VISTREL_PACKAGING_BINARY_DIR}/vistrel3d-wish.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VISTREL_CHANGELOG} ${VISTREL_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${VISTREL_PACKAGING_DIR}/vistrel3d.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VISTREL_PACKAGING_DIR}/vistrel3d.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The MIME type of view files; the desktop's own triggers (shared-mime-info,
# desktop-file-utils) rebuild its databases when the package comes or goes.
install(FILES ${VISTREL_PACKAGING_DIR}/vistrel3d.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrel3d)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "draws surfaces z = f(x, y) and 3-D point chains, and turns them")
set(CPACK_PACKAGE_DESCRIPTION
    "Vistrel-3D draws the surfaces of functions of two variables as wire
meshes over a rectangle of the x-y plane, with coordinate axes, and chains
of 3-D points read from text files. The view can be turned about three
axes, zoomed, exaggerated in height, sampled more finely and shifted across
the plane, with the mouse, the keyboard or the buttons of a control panel.
Functions are typed in postfix notation with one-letter operators, such as
xy+s for sin(x + y).

The engine does the computing and draws through a Tcl/Tk windowing shell
that it starts as its child.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Vistrel-3D maintainers <vistrel3d@example.org>")
# The libraries that the binaries link (among them cairo, libcairo2, which
# draws the picture files) come from dpkg-shlibdeps; besides them, Tk's
# windowing shell, which the engine falls back on (and the shell launcher
# runs).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tk8.6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
