# The files that make the program a desktop application (entry, metadata,
# file type, thumbnailer, icons), the install rules that put them and the
# program under a prefix, the Debian package, and the test that checks all of
# them the way the desktop reads them.
#
# The texts of the entry, the metadata and the file type come from the
# localisation tables (through the pack's copy of them), so every language
# the app speaks is also spoken by the menus and the file manager.

set(AVATAR_MIME_TYPE application/x-avatar-maker+json)
# Where the project's web pages are; the placeholders name no one's real site.
set(AVATAR_HOMEPAGE "https://example.org/avatar-maker" CACHE STRING "The application's home page")
set(AVATAR_SCREENSHOTS "${AVATAR_HOMEPAGE}/screenshots" CACHE STRING
    "Web folder holding the pictures of docs/screenshots, for the software centre")
set(AVATAR_RELEASE_DATE 2027-01-02 CACHE STRING "Date of the release PROJECT_VERSION")

set(AVATAR_DESKTOP_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(AVATAR_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)

add_executable(avatar-desktop-files ${AVATAR_DESKTOP_SOURCE}/desktop-files.cpp ${AVATAR_LSAN_SUPPRESSIONS})
target_compile_options(avatar-desktop-files PRIVATE ${AVATAR_WARNINGS})
target_link_libraries(avatar-desktop-files PRIVATE avatar_localisation)

# template in desktop/ -> file the desktop reads, under build/desktop/
set(AVATAR_DESKTOP_FILES
  "app.desktop.in=${AVATAR_APP_ID}.desktop"
  "app.metainfo.xml.in=${AVATAR_APP_ID}.metainfo.xml"
  "mime.xml.in=${AVATAR_APP_ID}.xml"
  "app.thumbnailer.in=${AVATAR_APP_ID}.thumbnailer")
set(AVATAR_DESKTOP_OUTPUTS)
foreach(pair IN LISTS AVATAR_DESKTOP_FILES)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 template)
  list(GET pair 1 name)
  configure_file(${AVATAR_DESKTOP_SOURCE}/${template} ${AVATAR_DESKTOP_DIR}/configured/${name} @ONLY)
  add_custom_command(OUTPUT ${AVATAR_DESKTOP_DIR}/${name}
    COMMAND avatar-desktop-files --assets ${AVATAR_ASSETS_DIR} ${AVATAR_DESKTOP_DIR}/configured/${name}
            ${AVATAR_DESKTOP_DIR}/${name}
    DEPENDS avatar-desktop-files ${AVATAR_DESKTOP_DIR}/configured/${name} ${AVATAR_ASSETS_DIR}/.built
    COMMENT "Writing ${name} in every language of the tables"
    VERBATIM)
  list(APPEND AVATAR_DESKTOP_OUTPUTS ${AVATAR_DESKTOP_DIR}/${name})
endforeach()
add_custom_target(avatar_desktop_files ALL DEPENDS ${AVATAR_DESKTOP_OUTPUTS})
add_dependencies(avatar_desktop_files avatar_assets)

# bin/avatar-maker, its data in share/avatar-maker (found relative to the
# binary), and what the desktop reads.
install(TARGETS avatar-maker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${AVATAR_ASSETS_DIR}/ DESTINATION ${AVATAR_INSTALL_DATADIR}
  PATTERN .built EXCLUDE
  PATTERN .avatar-pack EXCLUDE)
install(FILES ${AVATAR_DESKTOP_DIR}/${AVATAR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${AVATAR_DESKTOP_DIR}/${AVATAR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${AVATAR_DESKTOP_DIR}/${AVATAR_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${AVATAR_DESKTOP_DIR}/${AVATAR_APP_ID}.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${AVATAR_ASSETS_DIR}/app/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${AVATAR_APP_ID}.png)
endforeach()
install(FILES ${AVATAR_ASSETS_DIR}/app/icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${AVATAR_APP_ID}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/assets/LICENSES.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/avatar-maker
  RENAME copyright)

# cpack -G DEB: the same files under /usr; dpkg-shlibdeps finds the
# libraries' packages. What the program starts or reads besides libraries
# (fonts, the file chooser, the address opener) is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME avatar-maker)
set(CPACK_PACKAGE_VENDOR "The Avatar Maker developers")
set(CPACK_PACKAGE_CONTACT "The Avatar Maker developers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Build a portrait from layers of parts and save it as a picture")
set(CPACK_PACKAGE_DESCRIPTION
    "Avatar Maker builds a portrait from stacked layers of parts: pick a part per layer, recolour\n"
    "skin, hair and clothes, randomise, keep avatars in numbered slots, and export a picture of\n"
    "up to 2048 pixels. Avatar files get thumbnails in the file manager, and the avatar-maker\n"
    "command draws them without a window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${AVATAR_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, zenity, xdg-utils")
include(CPack)

add_test(NAME DesktopInstall
  COMMAND bash ${AVATAR_DESKTOP_SOURCE}/check-install.sh ${CMAKE_BINARY_DIR} ${AVATAR_APP_ID} ${AVATAR_MIME_TYPE})
set_tests_properties(DesktopInstall PROPERTIES TIMEOUT 600)
