# Tests of a cross-build: GoogleTest is built from Debian's sources (no Windows package of it
# exists), and each test program runs through an emulator (Wine) as one CTest test, because
# listing every case at build time would start Wine once per program and per build.
set(TESSARO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross-builds")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${TESSARO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

include(GoogleTest)
# PROPERTIES are kept (the Qt tests' offscreen platform); DISCOVERY_TIMEOUT has no use here.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 discover "" "DISCOVERY_TIMEOUT" "PROPERTIES")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT 300 ${discover_PROPERTIES})
  # Static Qt links only the default platform plugin (windows); the tests run offscreen.
  if(TARGET Qt6::QOffscreenIntegrationPlugin)
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(libs MATCHES "Qt6::|tessaro_ui|uipost_qt")
      qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
  endif()
endfunction()

# Windows programs of the tests run under Wine, in a headless prefix of the build folder
# (or the one WINEPREFIX names), made on first use.
if(WIN32 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TESSARO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(TESSARO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/tools/wine/run.sh ${CMAKE_BINARY_DIR}/wineprefix)
  endif()
endif()
