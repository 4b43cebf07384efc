# The Windows installer (CPack's NSIS generator; makensis from Debian's nsis package) and a
# zip of the same files for those who unpack by hand. Both hold one folder: tessaro.exe,
# static, with nothing else it needs.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_FILE_NAME tessaro-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessaro)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tessaro)
set(CPACK_PACKAGE_EXECUTABLES tessaro Tessaro)  # the start-menu entry
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Tessaro ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Tessaro ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME tessaro.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/windows/tessaro.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/windows/tessaro.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_URL_INFO_ABOUT "https://tessaro.example.org")
set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")
# A 64-bit installer: the program is 64-bit, and so is a Wine without its 32-bit half.
# CPack has no setting for NSIS's target and splits makensis's arguments at blanks, so the
# line rides on the compressor's, near the top of the script, before any section.
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma\n  Target amd64-unicode")
# The settings file that the program writes beside itself goes with the program.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Delete \\\"$INSTDIR\\\\Tessaro2_GeneralSetup.ini\\\"")
set(CPACK_ZIP_COMPONENT_INSTALL OFF)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
find_program(TESSARO_MAKENSIS makensis)
if(NOT TESSARO_MAKENSIS)
  message(STATUS "makensis not found (Debian package nsis): cpack makes only the zip")
  set(CPACK_GENERATOR ZIP)
endif()
