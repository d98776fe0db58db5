# The Debian package: `cpack -G DEB` in the build folder writes vornel_VERSION_ARCH.deb of
# what `cmake --install` installs under /usr. dpkg-shlibdeps works out the libraries it
# needs (the web engine's helper process included); what it cannot see, Qt's Japanese
# texts and a Japanese font, is recommended here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vornel developers")
set(CPACK_PACKAGE_CONTACT "The vornel developers <vornel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dictionary-driven text converter")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vornel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/vornel/vornel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION
    "vornel converts text with dictionaries: plain text files of key and value pairs,
applied pair after pair. It comes as three programs that share one engine and one set of
dictionary folders: vornelpad, a desktop converter window; vornelnav, a small web browser
that converts the pages it shows; and vornel, the command-line converter. Sample
dictionaries convert hiragana and katakana, full-width and half-width characters, HTML
entities and kanji numerals. Licence: ${VORNEL_LICENSE}.")
if(VORNEL_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
endif()
include(CPack)
