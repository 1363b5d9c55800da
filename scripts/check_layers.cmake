# Fails when a file of a lower layer includes a header of a higher one.
# cmake -DSourceDir=<source root> [-DStamp=<file written when the check passes>] -P check_layers.cmake
include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")

set(Rank 0)
foreach(Layer IN LISTS TALLOWMERE_LAYERS)
  set(RankOf_${Layer} ${Rank})
  math(EXPR Rank "${Rank} + 1")
endforeach()

set(Faults "")
foreach(Layer IN LISTS TALLOWMERE_LAYERS)
  tallowmere_layer_files("${SourceDir}" ${Layer} Files)
  foreach(Path IN LISTS Files)
    file(STRINGS "${Path}" Includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(Line IN LISTS Includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" Header "${Line}")
      tallowmere_layer_of("${Header}" HeaderLayer)
      if(HeaderLayer AND RankOf_${HeaderLayer} GREATER RankOf_${Layer})
        file(RELATIVE_PATH RelPath "${SourceDir}" "${Path}")
        string(APPEND Faults "  ${RelPath} (${Layer}) includes ${Header} (${HeaderLayer})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(Faults)
  message(FATAL_ERROR "A lower layer includes a higher one (layers, lowest first: "
    "${TALLOWMERE_LAYERS}):\n${Faults}")
endif()
if(Stamp)
  file(TOUCH "${Stamp}")
endif()
