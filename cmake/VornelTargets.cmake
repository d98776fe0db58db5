# Per-target compiler settings, so that third-party code and generated files
# (moc, rcc) are never held to our warning level.
function(vornel_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wnon-virtual-dtor)
  if(VORNEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sets out_var to an include folder that shows one source folder, and only that one, under its
# path from the repository root: for "converter/engine" it holds converter/engine, a link to
# the sources. A target that exports it lets its users write
# #include "converter/engine/pair_list.h", while a folder that does not link the target finds
# none of its headers: the build, not a convention, keeps each library to what it links.
function(vornel_folder_include_dir out_var folder)
  string(REPLACE "/" "_" id "${folder}")
  set(root ${PROJECT_BINARY_DIR}/include/${id})
  set(link ${root}/${folder})
  set(target_folder ${PROJECT_SOURCE_DIR}/${folder})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(NOT current STREQUAL target_folder)
      file(REMOVE ${link})
    endif()
  endif()
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${target_folder} ${link} SYMBOLIC)
  endif()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# The folder of the calling CMakeLists.txt, from the repository root ("converter/engine").
function(vornel_current_folder out_var)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out_var} ${folder} PARENT_SCOPE)
endfunction()

# A static library of ours: warnings on, and its folder's headers found from the repository
# root ("platform/code_page.h") by itself and by whatever links it, and by nothing else.
# What it links says what else it may include: PUBLIC what its headers include, PRIVATE what
# only its sources do.
function(vornel_add_library target)
  add_library(${target} STATIC ${ARGN})
  vornel_current_folder(folder)
  vornel_folder_include_dir(include_dir ${folder})
  target_include_directories(${target} PUBLIC ${include_dir})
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

# A library of headers only, exported the same way as vornel_add_library's.
function(vornel_add_header_library target)
  add_library(${target} INTERFACE)
  vornel_current_folder(folder)
  vornel_folder_include_dir(include_dir ${folder})
  target_include_directories(${target} INTERFACE ${include_dir})
endfunction()

# A GoogleTest executable registered with CTest, one CTest entry per test case. Besides what
# it links, it finds the tests' shared helpers as "tests/support/temporary_folder.h".
function(vornel_add_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  vornel_add_tests_include_dir(${target})
  vornel_set_warnings(${target})
  string(REPLACE ";" "\\;" environment "${VORNEL_TEST_ENVIRONMENT}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# Lets a test program include the tests' own headers from the repository root
# ("tests/support/temporary_folder.h").
function(vornel_add_tests_include_dir target)
  vornel_folder_include_dir(include_dir tests)
  target_include_directories(${target} PRIVATE ${include_dir})
endfunction()
