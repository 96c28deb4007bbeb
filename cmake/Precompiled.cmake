# Precompiled headers for the targets whose files each parse the same large headers again:
# Qt's in the Qt host and GoogleTest's in the test executables, which costs more than the
# code they compile. The release preset turns them off (CMAKE_DISABLE_PRECOMPILE_HEADERS), so
# one build in the test command still proves that every program file includes what it uses.
# Never put X11 or Windows headers here: their macros would reach files that do not ask for them.

function(vislamp_precompile target)
  if(TARGET ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

set(VislampStandardHeaders <algorithm> <functional> <memory> <optional> <string> <vector>)
set(VislampQtHeaders <QGuiApplication> <QImage> <QObject> <QPainter> <QString> <QTimer> <QWidget>)

vislamp_precompile(qthost ${VislampQtHeaders} <QMessageBox> <QWindow> ${VislampStandardHeaders})
vislamp_precompile(gui_tests <gtest/gtest.h> ${VislampQtHeaders} <QApplication> <QTest> ${VislampStandardHeaders})
vislamp_precompile(unit_tests <gtest/gtest.h> ${VislampStandardHeaders})
vislamp_precompile(e2e_tests <gtest/gtest.h> ${VislampStandardHeaders})
