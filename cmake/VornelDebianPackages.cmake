# The Debian packages, one per install component. `cpack -G DEB` in the build folder writes
# one NAME_VERSION_ARCH.deb for each package declared here, NAME-dbgsym_VERSION_ARCH.deb
# with the debugging symbols of the programs installed with vornel_install_program among
# them.
#
# A package is added in two steps:
#   1. declare it, anywhere after this file is included (a folder's CMakeLists.txt too):
#        vornel_add_debian_package(libvornel0
#          SECTION libs
#          DEPENDS "vornel-data (= ${PROJECT_VERSION})"
#          SUMMARY "dictionary-driven text converter (shared library)"
#          DESCRIPTION "Line one of the long description, at most 79 characters.
#        Line two, no semicolons (CMake's list separator).")
#      ARCHITECTURE all for a package without compiled files; RECOMMENDS as in Debian.
#   2. give each of its install() rules COMPONENT libvornel0 (a program: use
#      vornel_install_program(TARGET libvornel0) instead of install(TARGETS)).
# Declaring one also installs its doc folder, share/doc/NAME, with the copyright file and
# the compressed Debian changelog that every package carries. What dpkg-shlibdeps finds
# the programs link is added to DEPENDS. VornelPackage.cmake turns the declarations into
# CPack's settings once every folder has been read.

include(GNUInstallDirs)

# Compressed as Debian compresses documentation (gzip -9n: no name, no time stamp, so the
# same file gives the same bytes). Done when configuring; a change of the source configures
# again.
function(vornel_gzip_file source target)
  find_program(VORNEL_GZIP gzip REQUIRED)
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND "${VORNEL_GZIP}" -9nc INPUT_FILE "${source}" OUTPUT_FILE "${target}"
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${source}")
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${PROJECT_BINARY_DIR}/data/copyright @ONLY)
vornel_gzip_file(${PROJECT_SOURCE_DIR}/data/changelog ${PROJECT_BINARY_DIR}/data/changelog.gz)

# COMPONENT names the install component when it is not the package's name.
function(vornel_add_debian_package name)
  cmake_parse_arguments(PARSE_ARGV 1 package ""
                        "COMPONENT;SECTION;ARCHITECTURE;SUMMARY;DESCRIPTION" "DEPENDS;RECOMMENDS")
  if(NOT package_SUMMARY OR NOT package_DESCRIPTION)
    message(FATAL_ERROR "vornel_add_debian_package(${name}): SUMMARY and DESCRIPTION are needed")
  endif()
  if(NOT package_COMPONENT)
    set(package_COMPONENT ${name})
  endif()
  set(component ${package_COMPONENT})
  set_property(GLOBAL APPEND PROPERTY VORNEL_DEBIAN_COMPONENTS ${component})
  set_property(GLOBAL PROPERTY VORNEL_DEBIAN_${component}_NAME "${name}")
  foreach(field SECTION ARCHITECTURE SUMMARY DESCRIPTION)
    set_property(GLOBAL PROPERTY VORNEL_DEBIAN_${component}_${field} "${package_${field}}")
  endforeach()
  foreach(field DEPENDS RECOMMENDS)
    list(JOIN package_${field} ", " value)
    set_property(GLOBAL PROPERTY VORNEL_DEBIAN_${component}_${field} "${value}")
  endforeach()
  # A native package's changelog is changelog.gz (a packaged one's would be
  # changelog.Debian.gz).
  install(FILES ${PROJECT_BINARY_DIR}/data/copyright ${PROJECT_BINARY_DIR}/data/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component})
endfunction()

# Installs a manual page, compressed, into section 1 for the package.
function(vornel_install_manual_page page package)
  get_filename_component(file_name "${page}" NAME)
  set(compressed ${PROJECT_BINARY_DIR}/man/${file_name}.gz)
  vornel_gzip_file("${page}" "${compressed}")
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${package})
endfunction()

# Installs a program for the package, stripped as Debian strips its own programs (symbols
# not needed to run, and the .comment section with the compiler's and the C library's
# version strings), and declares the package PACKAGE-dbgsym with its debugging symbols.
function(vornel_install_program target package)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${package})
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}")
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-unneeded
                                        --remove-section=.comment \"${installed}\"
                                COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT ${package})

  # CPack's own debug packages (CPACK_DEBIAN_DEBUGINFO_PACKAGE) list their files in md5sums
  # under the staging folder's path (CMake 3.25), which dpkg and lintian reject. CPack also
  # clears a staging folder named PACKAGE-dbgsym, hence the component's other name.
  set(symbols ${package}-debug-symbols)
  get_property(declared GLOBAL PROPERTY VORNEL_DEBIAN_COMPONENTS)
  if(NOT symbols IN_LIST declared)
    vornel_add_debian_package(${package}-dbgsym
      COMPONENT ${symbols}
      SECTION debug
      DEPENDS "${package} (= ${PROJECT_VERSION})"
      SUMMARY "debugging symbols for ${package}"
      DESCRIPTION "The debugging symbols of the programs of the package ${package}, found by
gdb through their build IDs.")
  endif()
  install(CODE "set(vornel_program \"$<TARGET_FILE:${target}>\")
                set(vornel_objcopy \"${CMAKE_OBJCOPY}\")
                set(vornel_readelf \"${CMAKE_READELF}\")
                include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VornelDebugSymbols.cmake\")"
          COMPONENT ${symbols})
endfunction()

# Strips a shared object installed at PATH (under the prefix) for the package, as Debian
# strips its libraries.
function(vornel_install_strip_library path package)
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}")
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-unneeded
                                        --remove-section=.comment \"${installed}\"
                                COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT ${package})
endfunction()
