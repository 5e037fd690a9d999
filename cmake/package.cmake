# The Debian package, made by CPack's DEB generator from the Release build of
# the preset "deb" (`cmake --workflow --preset deb` gives
# build/deb/zelfira_<version>_amd64.deb): the program, its desktop entry, its
# icon in the sizes of the icon theme and as SVG, its AppStream data, the quiz
# file type, the manual page, the copyright and the changelog. No maintainer
# scripts: the desktop's own triggers take in the entry, the icons and the
# file type, and removing the package touches nobody's home folder.
set(packaging ${CMAKE_SOURCE_DIR}/packaging/linux)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(app_id il.co.velmora.zelfira)

configure_file(${packaging}/${app_id}.metainfo.xml.in ${packaging_out}/${app_id}.metainfo.xml @ONLY)
# Compressed as Debian's tools do: the best compression and no name or time.
set(compressed)
foreach(file zelfira.1 changelog)
  add_custom_command(OUTPUT ${packaging_out}/${file}.gz
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${packaging}/${file} ${packaging_out}/${file}.gz
    DEPENDS ${packaging}/${file}
    VERBATIM)
  list(APPEND compressed ${packaging_out}/${file}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed})

install(TARGETS zelfira RUNTIME DESTINATION bin)
install(FILES ${packaging}/${app_id}.desktop DESTINATION share/applications)
install(FILES ${packaging_out}/${app_id}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${packaging}/zelfira.xml DESTINATION share/mime/packages)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/zelfira-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${app_id}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon.svg DESTINATION share/icons/hicolor/scalable/apps RENAME ${app_id}.svg)
install(FILES ${packaging_out}/zelfira.1.gz DESTINATION share/man/man1)
install(FILES ${packaging}/copyright ${packaging_out}/changelog.gz DESTINATION share/doc/zelfira)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelfira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "Velmora <zelfira@velmora.co.il>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "team quiz for a shared screen, paper and file")
set(CPACK_PACKAGE_DESCRIPTION [=[Zelfira writes a quiz for teams (categories, open or multiple-choice
questions, teams, a timer, hidden double questions) and plays it on a shared
screen as a category board or one question after another, with scores and a
podium. It prints a kit for the quiz (host's guide, answer sheets, question
cards, score table, diplomas) on paper, as PDF or as a Word document, and sends
it as a quiz file or as one stand-alone game page that runs on any computer or
phone. Everything it shows is in Hebrew.

The program serves its windows on 127.0.0.1 and shows them in a Chromium-family
browser in app mode.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZELFIRA_SITE_HOME})
# The libraries it links are found by dpkg-shlibdeps; libcurl is opened when
# first needed, and xdg-open opens files, folders and links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "chromium | microsoft-edge-stable | google-chrome-stable, ca-certificates")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
