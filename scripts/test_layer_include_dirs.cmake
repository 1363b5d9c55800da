# Checks the include folders of the layer libraries (tallowmere_layer_include_dir): compiled
# with the include folders of a layer and of the ones below it, as its library is, a file
# finds a header of its own layer by its path from the source root, and does not find the
# first header of the next layer up, in quotes or in angle brackets.
# cmake -DSourceDir=<source root> -DIncludeRoot=<build>/layer_include -DCompiler=<c++>
#   -DWorkDir=<scratch folder> -P test_layer_include_dirs.cmake
include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")
get_filename_component(SourceDir "${SourceDir}" ABSOLUTE)
file(MAKE_DIRECTORY "${WorkDir}")

# The first header of a layer (by sorted path, relative to the source root), in OutVar.
function(first_header Layer OutVar)
  tallowmere_layer_files("${SourceDir}" ${Layer} Files)
  list(FILTER Files INCLUDE REGEX "\\.h$")
  list(SORT Files)
  set(Found "")
  if(Files)
    list(GET Files 0 Header)
    file(RELATIVE_PATH Found "${SourceDir}" "${Header}")
  endif()
  set(${OutVar} "${Found}" PARENT_SCOPE)
endfunction()

set(Failures "")
set(Flags "")
list(LENGTH TALLOWMERE_LAYERS LayerCount)
math(EXPR LastIndex "${LayerCount} - 2")
foreach(Index RANGE 0 ${LastIndex})
  list(GET TALLOWMERE_LAYERS ${Index} Layer)
  math(EXPR Above "${Index} + 1")
  list(GET TALLOWMERE_LAYERS ${Above} Higher)
  list(APPEND Flags "-I${IncludeRoot}/${Layer}")
  first_header(${Layer} Own)
  first_header(${Higher} Foreign)
  if(NOT Own OR NOT Foreign)
    continue()
  endif()
  # The dependency list names a header found by its full path and, with -MG, one that no
  # include folder holds by its spelling alone; nothing below needs the Qt headers.
  set(Plant "${WorkDir}/${Layer}.cpp")
  file(WRITE "${Plant}" "#include \"${Own}\"\n#include \"${Foreign}\"\n#include <${Foreign}>\n")
  execute_process(COMMAND "${Compiler}" -std=c++20 -M -MG ${Flags} "${Plant}"
    RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Errors)
  string(REPLACE "\\\n" " " Output "${Output}")
  if(NOT Result EQUAL 0)
    string(APPEND Failures "${Layer}: the compiler failed: ${Errors}\n")
  endif()
  string(FIND "${Output}" "${IncludeRoot}/${Layer}/${Own}" OwnAt)
  if(OwnAt EQUAL -1)
    string(APPEND Failures "${Layer} does not find its own ${Own}:\n${Output}\n")
  endif()
  string(FIND "${Output}" "/${Foreign}" ForeignAt)
  if(NOT ForeignAt EQUAL -1)
    string(APPEND Failures "${Layer} finds ${Foreign} of the ${Higher} layer:\n${Output}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${WorkDir}")

if(Failures)
  message(FATAL_ERROR "${Failures}")
endif()
message(STATUS "No layer's include folders hold a higher layer's header")
