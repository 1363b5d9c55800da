# Precompiled headers for the targets whose files pull in the proposal maker's screen header:
# the Qt and standard headers those files all parse, and nothing of ours, so touching one of
# our headers never rebuilds the precompiled one.
set(TALLOWMERE_PRECOMPILED_HEADERS
  <algorithm> <array> <functional> <memory> <optional> <utility> <vector>
  <QApplication> <QDateTime> <QHash> <QList> <QMap> <QPointer> <QSet> <QString> <QStringList>
  <QTimer> <QVariant> <QWidget> <QPushButton> <QLabel> <QLineEdit> <QVBoxLayout> <QHBoxLayout>
  <QFrame> <QTextCursor> <QTextDocument> <QTextBlock> <QTextListFormat> <QThread>)
set(TALLOWMERE_PRECOMPILED_TEST_HEADERS <gtest/gtest.h> <QTest> <QSignalSpy>)

# ccache reuses a result built with a precompiled header only with this sloppiness.
function(tallowmere_precompile Target)
  target_precompile_headers(${Target} PRIVATE ${TALLOWMERE_PRECOMPILED_HEADERS} ${ARGN})
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${Target} PROPERTY CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()
