# `cmake --build <build> --target package`: the Debian package ondalume_<version>_amd64.deb with
# the three programs, the menu entry, the icons, the AppStream entry and the screenshots the desktop
# tests took (tests/desktop leaves them in artifacts/; a package built before any test run has
# none). Depends is what dpkg-shlibdeps finds the programs linked against, plus ffmpeg, which
# the recorder runs as a program of its own.
set(ONDALUME_RELEASE_DATE "2026-12-15" CACHE STRING "Release date of this version, for the AppStream entry")
set(ONDALUME_SCREENSHOTS "${CMAKE_SOURCE_DIR}/artifacts" CACHE PATH
    "Folder holding the desktop tests' screenshot-main.png and screenshot-mini.png")

configure_file(${CMAKE_SOURCE_DIR}/packaging/br.com.ondalume.desktop.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/generated/br.com.ondalume.desktop.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/br.com.ondalume.desktop.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(window main mini)
  install(FILES ${ONDALUME_SCREENSHOTS}/screenshot-${window}.png RENAME ${window}.png OPTIONAL
          DESTINATION ${CMAKE_INSTALL_DATADIR}/ondalume/screenshots)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondalume)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Ondalume)
set(CPACK_PACKAGE_CONTACT "Equipe Ondalume <${ONDALUME_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player e gravador de rádios online do Brasil")
set(CPACK_PACKAGE_DESCRIPTION
    "Toca rádios online do Brasil, mostra a música no ar, grava em MP3 na hora ou em horários agendados e recorta trechos das gravações.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ONDALUME_SITE_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ffmpeg)
include(CPack)
