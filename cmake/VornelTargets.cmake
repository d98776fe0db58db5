# Per-target compiler settings, so that third-party code and generated files
# (moc, rcc) are never held to our warning level.
function(vornel_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wnon-virtual-dtor)
  if(VORNEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A Qt-free static library of ours: warnings on, headers found from the repo root
# as "platform/code_page.h", "converter/engine/pair_list.h" and so on.
function(vornel_add_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  vornel_set_warnings(${target})
endfunction()

# The environment every test runs in: Qt's offscreen platform, and data folders of the user
# and the system of the build's own, so that dictionaries a developer has installed never
# show in a test's list. The system's MIME database stays visible through a link, since Qt
# WebEngine needs it to show a page from the program's resources as HTML.
set(VORNEL_TEST_USER_DATA ${CMAKE_BINARY_DIR}/test-data/user)
set(VORNEL_TEST_SYSTEM_DATA ${CMAKE_BINARY_DIR}/test-data/system)
file(MAKE_DIRECTORY ${VORNEL_TEST_SYSTEM_DATA})
foreach(mime /usr/local/share/mime /usr/share/mime)
  if(EXISTS ${mime} AND NOT EXISTS ${VORNEL_TEST_SYSTEM_DATA}/mime)
    file(CREATE_LINK ${mime} ${VORNEL_TEST_SYSTEM_DATA}/mime SYMBOLIC)
  endif()
endforeach()
set(VORNEL_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "XDG_DATA_HOME=${VORNEL_TEST_USER_DATA}"
    "XDG_DATA_DIRS=${VORNEL_TEST_SYSTEM_DATA}")

# A GoogleTest executable registered with CTest, one CTest entry per test case.
function(vornel_add_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  vornel_set_warnings(${target})
  string(REPLACE ";" "\\;" environment "${VORNEL_TEST_ENVIRONMENT}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
endfunction()
