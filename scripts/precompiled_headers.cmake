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
function(_tallowmere_pch_launcher Target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${Target} PROPERTY CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

function(tallowmere_precompile Target)
  target_precompile_headers(${Target} PRIVATE ${TALLOWMERE_PRECOMPILED_HEADERS} ${ARGN})
  _tallowmere_pch_launcher(${Target})
endfunction()

# A target compiled with the same flags as Host uses Host's precompiled header. Both name
# their export symbol alike, since the compiler refuses a header built with other macros.
function(tallowmere_precompile_reuse Target Host)
  set_property(TARGET ${Host} ${Target} PROPERTY DEFINE_SYMBOL TALLOWMERE_SHARED_PCH_EXPORTS)
  target_precompile_headers(${Target} REUSE_FROM ${Host})
  _tallowmere_pch_launcher(${Target})
endfunction()
