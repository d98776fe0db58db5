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

# A GoogleTest executable registered with CTest, one CTest entry per test case.
function(vornel_add_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  vornel_set_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
