# Installs Tessaro like a desktop program and packs it as a .deb:
#   cmake --install build --prefix /usr/local      # or: cpack --config build/CPackConfig.cmake
# On Windows: an installer tessaro-<version>-win64.exe (NSIS) and a zip of the same folder.
include(GNUInstallDirs)

if(WIN32)
  # One folder: the program, its settings file beside it when the folder can be written.
  set(program_dir .)
else()
  set(program_dir ${CMAKE_INSTALL_BINDIR})
endif()
foreach(program tessaro tessaro-ljsim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${program_dir})
  endif()
endforeach()
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/desktop/tessaro.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/desktop/tessaro.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "Tessaro")
set(CPACK_PACKAGE_CONTACT "tessaro@example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Play a lighting show in LJ from a MIDI control surface")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # library packages found by dpkg-shlibdeps
set(CPACK_STRIP_FILES ON)               # no debug information in the package
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(WIN32)
  include(WindowsPackaging)
endif()
include(CPack)
