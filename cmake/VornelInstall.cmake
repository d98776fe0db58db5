# What `cmake --install` puts where (GNU layout under the prefix), and the Debian package.
include(GNUInstallDirs)

install(TARGETS vornel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/dic/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vornel/dic
        FILES_MATCHING PATTERN "*.dic")
install(FILES ${PROJECT_SOURCE_DIR}/docs/vornel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/bash-completion/vornel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${PROJECT_BINARY_DIR}/data/copyright @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_BINARY_DIR}/data/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(VORNEL_BUILD_GUI)
  install(TARGETS vornelpad vornelnav RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/converter/window/vornelpad-guide.html
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  foreach(program vornelpad vornelnav)
    install(FILES ${PROJECT_SOURCE_DIR}/data/applications/org.vornel.${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${PROJECT_SOURCE_DIR}/data/metainfo/org.vornel.${program}.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/data/org.vornel.${program}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/data/org.vornel.${program}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VornelPackage.cmake)
