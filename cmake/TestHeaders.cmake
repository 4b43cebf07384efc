# Precompiled headers for the test programs: most of a test file's compile time goes to
# GoogleTest's and Qt's headers, parsed again for every file. Each test program parses them
# once. Only headers found on the include path are listed (no paths of this clone), so the
# compiler cache gives the same result in every clone of the sources.
set(TESSARO_TEST_HEADERS <gtest/gtest.h> <algorithm> <chrono> <functional> <map> <memory>
                         <optional> <string> <thread> <vector>)
set(TESSARO_TEST_QT_HEADERS <QApplication> <QCheckBox> <QComboBox> <QLabel> <QLineEdit>
                            <QPushButton> <QTableWidget> <QTimer> <QWidget>)

# tessaro_precompile_test_headers(<folder>): every test program defined under the folder.
function(tessaro_precompile_test_headers folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(NOT type STREQUAL "EXECUTABLE" OR NOT libs MATCHES "GTest::")
      continue()
    endif()
    target_precompile_headers(${target} PRIVATE ${TESSARO_TEST_HEADERS})
    if(libs MATCHES "Qt6::Test|Qt6::Widgets|tessaro_ui")
      target_precompile_headers(${target} PRIVATE ${TESSARO_TEST_QT_HEADERS})
    endif()
    if(libs MATCHES "Qt6::Test")
      target_precompile_headers(${target} PRIVATE <QTest>)
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    tessaro_precompile_test_headers(${subfolder})
  endforeach()
endfunction()
