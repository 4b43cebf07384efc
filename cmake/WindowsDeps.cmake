# A cross-build for Windows finds Qt and libjpeg in the folder that tools/wine/build-qt.sh
# fills (pass it as TESSARO_WIN_DEPS); Qt's own tools (moc, uic, rcc) are the host's.
set(TESSARO_WIN_DEPS "" CACHE PATH "Static Qt and libjpeg built for mingw (tools/wine/build-qt.sh)")
if(TESSARO_WIN_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TESSARO_WIN_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${TESSARO_WIN_DEPS})
  set(QT_HOST_PATH /usr CACHE PATH "Qt's host tools")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Qt's host tools' packages")
  if(TESSARO_WITH_QT)
    # Found here, at the top, so that the plugin targets are seen in every folder.
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  endif()
endif()
