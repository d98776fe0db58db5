# What `cmake --install` puts where (GNU layout under the prefix), and into which Debian
# package (install component) each file goes; see VornelDebianPackages.cmake.
#   vornel-data  the sample dictionaries and the README, shared by the three programs
#   vornel       the command (libc, libstdc++ and ICU only: no Qt)
#   vornelpad    the desktop converter and its user guide
#   vornelnav    the converting browser
# What a program opens while it runs lives under share/vornel; share/doc/PACKAGE holds
# documentation only, which minimal systems leave out.
set(data_dependency "vornel-data (= ${PROJECT_VERSION})")
set(about_vornel
    "vornel converts text with dictionaries: plain text files of key and value
pairs, applied pair after pair. Its three programs share one engine and one
set of dictionary folders: vornelpad, a desktop converter window, vornelnav,
a small web browser that converts the pages it shows, and vornel, the command
line.")

vornel_add_debian_package(vornel-data
  SECTION text
  ARCHITECTURE all
  SUMMARY "dictionary-driven text converter (sample dictionaries)"
  DESCRIPTION "${about_vornel}
.
This package holds the sample dictionaries that all three programs list:
hiragana and katakana, full-width and half-width characters, HTML entities,
kanji numerals and a playful cat speak.")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/dic/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vornel/dic
        COMPONENT vornel-data FILES_MATCHING PATTERN "*.dic")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornel-data
        COMPONENT vornel-data)

vornel_add_debian_package(vornel
  SECTION text
  DEPENDS "${data_dependency}"
  SUMMARY "dictionary-driven text converter (command line)"
  DESCRIPTION "${about_vornel}
.
This package holds the command vornel: it converts files and pipes of any
size, chains dictionaries, converts files in place and checks dictionaries for
lines the two readers take differently. It needs no graphical libraries.")
vornel_install_program(vornel vornel)
vornel_install_manual_page(${PROJECT_SOURCE_DIR}/docs/vornel.1 vornel)
install(FILES ${PROJECT_SOURCE_DIR}/data/bash-completion/vornel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT vornel)

if(VORNEL_BUILD_GUI)
  vornel_add_debian_package(vornelpad
    SECTION text
    DEPENDS "${data_dependency}"
    RECOMMENDS qt6-translations-l10n fonts-noto-cjk
    SUMMARY "dictionary-driven text converter (desktop window)"
    DESCRIPTION "${about_vornel}
.
This package holds vornelpad: type or open a text, pick a dictionary and
convert it forward, back, or only the selection, then copy or save the result.")
  vornel_add_debian_package(vornelnav
    SECTION web
    DEPENDS "${data_dependency}"
    RECOMMENDS qt6-translations-l10n fonts-noto-cjk
    SUMMARY "dictionary-driven text converter (converting web browser)"
    DESCRIPTION "${about_vornel}
.
This package holds vornelnav, a small web browser on Qt WebEngine whose
Convert command rewrites the page it shows with the selected dictionary.")

  install(FILES ${PROJECT_SOURCE_DIR}/converter/window/vornelpad-guide.html
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vornel COMPONENT vornelpad)
  foreach(program vornelpad vornelnav)
    vornel_install_program(${program} ${program})
    vornel_install_manual_page(${PROJECT_SOURCE_DIR}/docs/${program}.1 ${program})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT ${program}
            FILES_MATCHING PATTERN "${program}.*")
    install(FILES ${PROJECT_SOURCE_DIR}/data/applications/org.vornel.${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${program})
    configure_file(${PROJECT_SOURCE_DIR}/data/metainfo/org.vornel.${program}.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/data/org.vornel.${program}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/data/org.vornel.${program}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${program})
  endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VornelPackage.cmake)
