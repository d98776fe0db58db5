# Run by `cmake --install` (see vornel_install_program): puts the debugging symbols of
# vornel_program where gdb looks them up by the program's build ID,
# lib/debug/.build-id/XX/REST.debug under the prefix, as Debian's dbgsym packages do.
execute_process(COMMAND "${vornel_readelf}" --notes "${vornel_program}"
                OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f]+)")
  message(FATAL_ERROR "${vornel_program} has no build ID (link it with --build-id)")
endif()
string(SUBSTRING "${CMAKE_MATCH_1}" 0 2 head)
string(SUBSTRING "${CMAKE_MATCH_1}" 2 -1 rest)
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${head}")
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${vornel_objcopy}" --only-keep-debug --compress-debug-sections
                        "${vornel_program}" "${folder}/${rest}.debug" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${folder}/${rest}.debug" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Installing: ${folder}/${rest}.debug")
