# Installation layout and the Debian package: `cpack -G DEB` in a Release build tree.
include(GNUInstallDirs)

# One reverse-DNS id names the desktop entry, the icon and the AppStream component,
# so that software centres can tie them together.
set(VISLAMP_APP_ID "io.github.vislamp.Vislamp")
target_compile_definitions(vislamp PRIVATE VISLAMP_APP_ID="${VISLAMP_APP_ID}")
set(VISLAMP_MAINTAINER_ADDRESS "vislamp-developers@users.noreply.github.com"
    CACHE STRING "Contact address in the package's Maintainer field")
set(VISLAMP_MAINTAINER "Vislamp developers <${VISLAMP_MAINTAINER_ADDRESS}>")
# Debian versions have three parts; the fourth of the version record is always 0.
set(VISLAMP_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(VISLAMP_RELEASE_DATE "2026-12-16")
set(VISLAMP_CHANGELOG_DATE "Wed, 16 Dec 2026 00:00:00 +0000")

set(packagingSource "${PROJECT_SOURCE_DIR}/packaging")
set(packagingOutput "${PROJECT_BINARY_DIR}/packaging")
set(docDir "${CMAKE_INSTALL_DATADIR}/doc/vislamp")

# These files take the version, the description and the id from here (@NAME@ in them).
configure_file("${PROJECT_SOURCE_DIR}/resources/vislamp.desktop"
               "${packagingOutput}/${VISLAMP_APP_ID}.desktop" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/resources/${VISLAMP_APP_ID}.metainfo.xml"
               "${packagingOutput}/${VISLAMP_APP_ID}.metainfo.xml" @ONLY)
configure_file("${packagingSource}/copyright" "${packagingOutput}/copyright" @ONLY)
configure_file("${packagingSource}/changelog" "${packagingOutput}/changelog" @ONLY)
configure_file("${packagingSource}/vislamp.1" "${packagingOutput}/vislamp.1" @ONLY)

# Debian wants these compressed without a time stamp (-n), so that rebuilds give the same bytes.
foreach(document changelog vislamp.1)
  execute_process(COMMAND gzip -9nc "${packagingOutput}/${document}"
                  OUTPUT_FILE "${packagingOutput}/${document}.gz" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Immediate binding: the loader resolves every symbol at start, and the table is read-only after.
target_link_options(vislamp PRIVATE "LINKER:-z,now")

install(TARGETS vislamp RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${packagingOutput}/${VISLAMP_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${packagingOutput}/${VISLAMP_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 16 32 48 256)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/icon_${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${VISLAMP_APP_ID}.png")
endforeach()
install(FILES "${packagingOutput}/vislamp.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${packagingOutput}/copyright" "${packagingOutput}/changelog.gz" DESTINATION "${docDir}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vislamp")
set(CPACK_PACKAGE_VENDOR "Vislamp developers")
set(CPACK_PACKAGE_CONTACT "${VISLAMP_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${VISLAMP_PACKAGE_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bright lamp sweeping across the screen for the eyes to follow")
set(CPACK_PACKAGE_DESCRIPTION_FILE "${packagingSource}/description.txt")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Independent of the umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VISLAMP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The captions are Japanese: without a font that has the glyphs they draw as empty boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-vlgothic, xkb-data")

include(CPack)
