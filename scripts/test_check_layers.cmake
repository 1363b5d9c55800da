# Runs the layer check (check_layers.cmake) on a copy of the layer sources. The copy passes,
# also with includes of a lower layer spelled every way; a back include from the lowest layer
# to a screen's header fails it in each spelling: from the source root, in angle brackets,
# relative to the including file, and relative to a header that does not exist yet; a back
# include between two services libraries, one of whose folders sits inside the other's, fails
# it too, as does an include of a lower layer that the including layer's links do not reach
# (the DOCX package of the store); inside a layer whose sub-folders form a chain, an include of a later
# sub-folder's header and a file in a sub-folder the chain does not name fail it, an include
# of an earlier one passes; the same inside a chained folder of a layer (the maker's import).
# cmake -DSourceDir=<source root> -DWorkDir=<scratch folder> -P test_check_layers.cmake
include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")
set(Check "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake")
get_filename_component(SourceDir "${SourceDir}" ABSOLUTE)
get_filename_component(Copy "${WorkDir}/tree" ABSOLUTE)

file(REMOVE_RECURSE "${Copy}")
foreach(Layer IN LISTS TALLOWMERE_LAYERS)
  tallowmere_layer_files("${SourceDir}" ${Layer} Files)
  foreach(Path IN LISTS Files)
    file(RELATIVE_PATH RelPath "${SourceDir}" "${Path}")
    cmake_path(GET RelPath PARENT_PATH RelDir)
    file(MAKE_DIRECTORY "${Copy}/${RelDir}")
    file(COPY_FILE "${Path}" "${Copy}/${RelPath}")
  endforeach()
endforeach()

# A header of the lowest layer and one of the screens, as the plants name them.
function(first_header Layer OutVar)
  tallowmere_layer_files("${Copy}" ${Layer} Files)
  list(FILTER Files INCLUDE REGEX "\\.h$")
  list(SORT Files)
  list(GET Files 0 Header)
  file(RELATIVE_PATH RelPath "${Copy}" "${Header}")
  set(${OutVar} "${RelPath}" PARENT_SCOPE)
endfunction()
first_header(utils LowHeader)
first_header(screens HighHeader)

# Runs the check on the copy, in Output; the check's result in Result.
function(run_check)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSourceDir=${Copy}" -P "${Check}"
    RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Output)
  set(Result "${Result}" PARENT_SCOPE)
  set(Output "${Output}" PARENT_SCOPE)
endfunction()
set(Failures "")

# Downward and same-layer includes of every spelling, from a folder two deep in the screens.
set(Downward "screens/layer_plant/downward.cpp")
file(WRITE "${Copy}/${Downward}"
  "#include \"${LowHeader}\"\n"
  "#include <${LowHeader}>\n"
  "#include \"../../${LowHeader}\"\n"
  "#include \"./../../${HighHeader}\"\n"
  "#include <QString>\n")
run_check()
if(NOT Result EQUAL 0)
  string(APPEND Failures "The check refused the copy with downward includes:\n${Output}\n")
endif()
file(REMOVE "${Copy}/${Downward}")

# One file per spelling, all in one run: each must be named.
set(Spellings "\"${HighHeader}\"" "<${HighHeader}>" "\"../../${HighHeader}\""
  "\"../../screens/not_written_yet.h\"")
set(Planted "")
set(Index 0)
foreach(Spelling IN LISTS Spellings)
  set(Plant "utils/layer_plant/back_${Index}.cpp")
  file(WRITE "${Copy}/${Plant}" "#  include ${Spelling}\n")
  list(APPEND Planted "${Plant}")
  math(EXPR Index "${Index} + 1")
endforeach()
run_check()
if(Result EQUAL 0)
  string(APPEND Failures "The check let every back include pass\n")
endif()
foreach(Spelling Plant IN ZIP_LISTS Spellings Planted)
  string(FIND "${Output}" "${Plant} (utils) includes" Named)
  if(Named EQUAL -1)
    string(APPEND Failures "The check let a back include ${Spelling} pass:\n${Output}\n")
  endif()
endforeach()
foreach(Plant IN LISTS Planted)
  file(REMOVE "${Copy}/${Plant}")
endforeach()

# A layer whose folder sits inside another layer's folder (services/document/ inside
# services/) is its own: the document may not include the import, the import may include
# the document.
first_header(services_document DocumentHeader)
first_header(services_import ImportHeader)
set(Nested "services/document/layer_plant/back.cpp")
file(WRITE "${Copy}/${Nested}" "#include \"${ImportHeader}\"\n")
list(GET TALLOWMERE_CHAIN_services_import -1 ImportTop)
set(Upward "services/import/${ImportTop}/layer_plant/down.cpp")
file(WRITE "${Copy}/${Upward}" "#include \"${DocumentHeader}\"\n")
run_check()
string(FIND "${Output}" "${Nested} (services_document) includes ${ImportHeader} (services_import)" Named)
if(Result EQUAL 0 OR Named EQUAL -1)
  string(APPEND Failures "The check let the document include the import:\n${Output}\n")
endif()
string(FIND "${Output}" "${Upward}" Named)
if(NOT Named EQUAL -1)
  string(APPEND Failures "The check refused the import's include of the document:\n${Output}\n")
endif()
file(REMOVE "${Copy}/${Nested}" "${Copy}/${Upward}")

# The DOCX package links the text helpers alone: a header of the store, a lower layer it does
# not link, is refused and named with the list to extend; one of the text helpers passes.
first_header(storage StoreHeader)
set(Unlinked "services/package/layer_plant/unlinked.cpp")
file(WRITE "${Copy}/${Unlinked}" "#include \"${StoreHeader}\"\n#include \"${LowHeader}\"\n")
run_check()
string(FIND "${Output}" "${Unlinked} (services_package) includes ${StoreHeader} (storage), a layer its library does not link: add storage to TALLOWMERE_LINKS_services_package" Named)
if(Result EQUAL 0 OR Named EQUAL -1)
  string(APPEND Failures "The check let the package include the store it does not link:\n${Output}\n")
endif()
string(FIND "${Output}" "${LowHeader}" Named)
if(NOT Named EQUAL -1)
  string(APPEND Failures "The check refused the package's include of the text helpers it links:\n${Output}\n")
endif()
file(REMOVE "${Copy}/${Unlinked}")

# The import's sub-folders: its lowest may not include its highest, its highest may include
# its lowest, and a sub-folder outside the chain is named.
list(GET TALLOWMERE_CHAIN_services_import 0 ImportBottom)
tallowmere_layer_files("${Copy}" services_import ImportFiles)
set(BottomHeader "")
set(TopHeader "")
foreach(Path IN LISTS ImportFiles)
  file(RELATIVE_PATH RelPath "${Copy}" "${Path}")
  if(NOT BottomHeader AND RelPath MATCHES "^services/import/${ImportBottom}/[^/]+\\.h$")
    set(BottomHeader "${RelPath}")
  elseif(NOT TopHeader AND RelPath MATCHES "^services/import/${ImportTop}/[^/]+\\.h$")
    set(TopHeader "${RelPath}")
  endif()
endforeach()
set(ChainBack "services/import/${ImportBottom}/layer_plant_back.cpp")
file(WRITE "${Copy}/${ChainBack}" "#include \"${TopHeader}\"\n")
set(ChainDown "services/import/${ImportTop}/layer_plant_down.cpp")
file(WRITE "${Copy}/${ChainDown}" "#include \"../${BottomHeader}\"\n")
set(Unplaced "services/import/layer_plant/unplaced.cpp")
file(WRITE "${Copy}/${Unplaced}" "#include \"${BottomHeader}\"\n")
run_check()
string(FIND "${Output}" "${ChainBack} (services_import/${ImportBottom}) includes ${TopHeader}" Named)
if(Result EQUAL 0 OR Named EQUAL -1)
  string(APPEND Failures "The check let the import's lowest sub-folder include its highest:\n${Output}\n")
endif()
string(FIND "${Output}" "${ChainDown}" Named)
if(NOT Named EQUAL -1)
  string(APPEND Failures "The check refused the import's highest sub-folder including its lowest:\n${Output}\n")
endif()
string(FIND "${Output}" "${Unplaced} (services_import) lies outside" Named)
if(Named EQUAL -1)
  string(APPEND Failures "The check let a sub-folder outside the import's chain pass:\n${Output}\n")
endif()
file(REMOVE "${Copy}/${ChainBack}" "${Copy}/${ChainDown}" "${Copy}/${Unplaced}")

# A chained folder inside a layer (the maker's import): its lowest sub-folder may not include
# a header of a later one nor of the folder's own files, the folder's files may include it.
list(GET TALLOWMERE_CHAINED_FOLDERS 0 Chained)
list(GET TALLOWMERE_FOLDER_CHAIN_${Chained} 0 ChainedBottom)
list(GET TALLOWMERE_FOLDER_CHAIN_${Chained} 1 ChainedNext)
file(GLOB NextHeaders RELATIVE "${Copy}" "${Copy}/${Chained}${ChainedNext}/*.h")
file(GLOB TopHeaders RELATIVE "${Copy}" "${Copy}/${Chained}*.h")
file(GLOB BottomHeaders RELATIVE "${Copy}" "${Copy}/${Chained}${ChainedBottom}/*.h")
list(GET NextHeaders 0 NextHeader)
list(GET TopHeaders 0 FolderHeader)
list(GET BottomHeaders 0 ChainedBottomHeader)
set(FolderBack "${Chained}${ChainedBottom}/layer_plant_back.cpp")
file(WRITE "${Copy}/${FolderBack}" "#include \"${NextHeader}\"\n#include \"${FolderHeader}\"\n")
set(FolderDown "${Chained}layer_plant_down.cpp")
file(WRITE "${Copy}/${FolderDown}" "#include \"${ChainedBottomHeader}\"\n")
run_check()
string(FIND "${Output}" "${FolderBack} (${Chained}${ChainedBottom}) includes ${NextHeader}" NamedNext)
string(FIND "${Output}" "${FolderBack} (${Chained}${ChainedBottom}) includes ${FolderHeader}" NamedTop)
if(Result EQUAL 0 OR NamedNext EQUAL -1 OR NamedTop EQUAL -1)
  string(APPEND Failures "The check let the maker's import display include its writing or its top:\n${Output}\n")
endif()
string(FIND "${Output}" "${FolderDown}" Named)
if(NOT Named EQUAL -1)
  string(APPEND Failures "The check refused the maker's import including its display:\n${Output}\n")
endif()
file(REMOVE_RECURSE "${Copy}")

if(Failures)
  message(FATAL_ERROR "${Failures}")
endif()
message(STATUS "The layer check refused every planted back include")
