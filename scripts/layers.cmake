# The layer libraries, lowest first, and the source paths (folders end in "/") each holds.
# A layer may include and call only its own layer and the ones below it; the build checks the
# includes (scripts/check_layers.cmake), and each layer's library links only the layers below.
# Each top-level folder belongs to one layer. Qt Widgets is linked from the ui layer up.
# The services are libraries of their own in one order: the open document at the bottom;
# the content services (AI writing, quality checks, budget, profile, grant call, visuals,
# templates) on it; the DOCX package (libzip) and the exporters that write the proposal out;
# the import of donor files (the only user of MuPDF and libgsf), whose reader of old Word
# files writes DOCX with the exporters' writer; the export into the donor's own file, which
# needs the import's reading of it; and the services that reach outside (funder feeds, the
# account, the file store), with any new folder of services/.
set(TALLOWMERE_LAYERS utils models platform storage services_document services_content services_package
  services_exporters services_import services_donor_export services auth ui screens startup)
set(TALLOWMERE_LAYER_utils utils/)
set(TALLOWMERE_LAYER_models models/)
set(TALLOWMERE_LAYER_platform platform/ resources/resources_rc.h resources/resources_rc.cpp)
set(TALLOWMERE_LAYER_storage storage/)
set(TALLOWMERE_LAYER_services_document services/document/)
set(TALLOWMERE_LAYER_services_content services/ai/ services/budget/ services/dashboard/ services/eligibility/
  services/grant_call/ services/profile/ services/quality/ services/templates/ services/visuals/)
set(TALLOWMERE_LAYER_services_package services/package/)
set(TALLOWMERE_LAYER_services_exporters services/exporters/)
set(TALLOWMERE_LAYER_services_import services/import/)
set(TALLOWMERE_LAYER_services_donor_export services/donor_export/)
set(TALLOWMERE_LAYER_services services/)
set(TALLOWMERE_LAYER_auth auth/)
set(TALLOWMERE_LAYER_ui desktop/ widgets/ views/ viewmodels/)
set(TALLOWMERE_LAYER_screens screens/)
set(TALLOWMERE_LAYER_startup startup/)

# The layers each layer's library links, lowest first: those it uses that the others it links
# do not already bring. A layer links what its files use and not every layer below it, so an
# edit of one relinks only the programs that stand on it (the DOCX package and the exporters
# stand on neither the store nor the content services). A file may include a header of a
# layer below its own only when these links reach that layer, directly or through the layers
# they link; the include check refuses any other (scripts/check_layers.cmake).
set(TALLOWMERE_LINKS_utils "")
set(TALLOWMERE_LINKS_models utils)
set(TALLOWMERE_LINKS_platform utils)
set(TALLOWMERE_LINKS_storage models platform)
set(TALLOWMERE_LINKS_services_document models platform)
set(TALLOWMERE_LINKS_services_content storage services_document)
set(TALLOWMERE_LINKS_services_package utils)
set(TALLOWMERE_LINKS_services_exporters services_document services_package)
set(TALLOWMERE_LINKS_services_import services_content services_exporters)
set(TALLOWMERE_LINKS_services_donor_export services_import)
set(TALLOWMERE_LINKS_services services_donor_export)
set(TALLOWMERE_LINKS_auth services)
set(TALLOWMERE_LINKS_ui auth)
set(TALLOWMERE_LINKS_screens ui)
set(TALLOWMERE_LINKS_startup screens)

# Every layer a layer's library brings, itself included, in OutVar (in the layers' order).
function(tallowmere_layer_reach Layer OutVar)
  set(Reached ${Layer})
  set(Pending ${TALLOWMERE_LINKS_${Layer}})
  # list(FIND), not IN_LIST: the checks run this file as a script, under the old policies.
  while(Pending)
    list(POP_FRONT Pending Next)
    list(FIND Reached "${Next}" At)
    if(At EQUAL -1)
      list(APPEND Reached ${Next})
      list(APPEND Pending ${TALLOWMERE_LINKS_${Next}})
    endif()
  endwhile()
  set(Ordered "")
  foreach(Each IN LISTS TALLOWMERE_LAYERS)
    list(FIND Reached "${Each}" At)
    if(At GREATER -1)
      list(APPEND Ordered ${Each})
    endif()
  endforeach()
  set(${OutVar} "${Ordered}" PARENT_SCOPE)
endfunction()

# Layers whose sub-folders form a chain of their own, and each chain, lowest first: a file of
# one sub-folder may include headers of its own sub-folder and of those before it, never of
# one after it, and every sub-folder of the layer's folder is named here (a new one is given
# its place). The import: its records, patterns, kinds and text at the bottom; the PDF page
# reader; the outline of a read document; the Word readers, the old-Word conversion and the
# PDF importer; the plan and the build of the new document; the section writer; and at the
# top the intake that runs an import and chooses the importer.
set(TALLOWMERE_CHAINED_LAYERS services_import)
set(TALLOWMERE_CHAIN_services_import base pdf_layout outline docx doc pdf plan build writer intake)

# Folders inside a layer whose sub-folders form a chain of their own, in the same way, each
# chain lowest first, "." for the files directly in the folder. The maker's import: the
# review's and the overlay's widgets at the bottom, the writing runs on them, and the
# import's controller, landing and reading at the top.
set(TALLOWMERE_CHAINED_FOLDERS screens/proposal_maker/import/)
set(TALLOWMERE_FOLDER_CHAIN_screens/proposal_maker/import/ display writing .)

# The sub-folder of chained folder Folder (ending in "/") that holds RelPath, in OutVar: the
# first folder below it, "." for a file directly in it, "" for a path outside it.
function(tallowmere_folder_chain_place Folder RelPath OutVar)
  string(LENGTH "${Folder}" FolderLength)
  string(SUBSTRING "${RelPath}" 0 ${FolderLength} Head)
  set(Place "")
  if(Head STREQUAL Folder)
    string(SUBSTRING "${RelPath}" ${FolderLength} -1 Rest)
    set(Place ".")
    if(Rest MATCHES "^([^/]+)/")
      set(Place "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${OutVar} "${Place}" PARENT_SCOPE)
endfunction()

# The sub-folder of a chained layer that holds a path relative to the source root, in OutVar:
# the first folder below the layer's own folder; "" for a file directly in it.
function(tallowmere_chain_folder_of Layer RelPath OutVar)
  list(GET TALLOWMERE_LAYER_${Layer} 0 Prefix)
  string(LENGTH "${Prefix}" PrefixLength)
  string(SUBSTRING "${RelPath}" ${PrefixLength} -1 Rest)
  set(Folder "")
  if(Rest MATCHES "^([^/]+)/")
    set(Folder "${CMAKE_MATCH_1}")
  endif()
  set(${OutVar} "${Folder}" PARENT_SCOPE)
endfunction()

# The layer of a path relative to the source root, in OutVar ("" when it is in none). The
# layer with the longest matching path wins, so one layer's folder may sit inside another
# layer's folder (services/document/ inside services/).
function(tallowmere_layer_of RelPath OutVar)
  set(Found "")
  set(FoundLength -1)
  foreach(Layer IN LISTS TALLOWMERE_LAYERS)
    foreach(Prefix IN LISTS TALLOWMERE_LAYER_${Layer})
      string(LENGTH "${Prefix}" PrefixLength)
      string(SUBSTRING "${RelPath}" 0 ${PrefixLength} Head)
      if(Head STREQUAL Prefix AND PrefixLength GREATER FoundLength)
        set(Found ${Layer})
        set(FoundLength ${PrefixLength})
      endif()
    endforeach()
  endforeach()
  set(${OutVar} "${Found}" PARENT_SCOPE)
endfunction()

# The file an include names, as a path relative to the source root, in OutVar ("" when it
# lies outside the tree). Spelling is the text between the quotes or the angle brackets,
# Quoted tells which. A quoted include is looked for beside the including file first and
# then from the source root, as the compiler does; an angle-bracket one from the source root
# only. When no such file exists, a spelling that starts with "./" or "../" counts from the
# including file's folder and any other from the root, so a new or mistyped header of a
# higher layer is refused all the same.
function(tallowmere_included_file SourceDir IncluderPath Spelling Quoted OutVar)
  cmake_path(GET IncluderPath PARENT_PATH IncluderDir)
  set(Beside "${IncluderDir}/${Spelling}")
  set(FromRoot "${SourceDir}/${Spelling}")
  if(Quoted AND EXISTS "${Beside}")
    set(Target "${Beside}")
  elseif(EXISTS "${FromRoot}")
    set(Target "${FromRoot}")
  elseif(Quoted AND Spelling MATCHES "^\\.\\.?/")
    set(Target "${Beside}")
  else()
    set(Target "${FromRoot}")
  endif()
  cmake_path(NORMAL_PATH Target)
  cmake_path(IS_PREFIX SourceDir "${Target}" NORMALIZE Inside)
  if(Inside)
    file(RELATIVE_PATH RelPath "${SourceDir}" "${Target}")
  else()
    set(RelPath "")
  endif()
  set(${OutVar} "${RelPath}" PARENT_SCOPE)
endfunction()

# Every source and header of a layer, by absolute path, in OutVar.
function(tallowmere_layer_files SourceDir Layer OutVar)
  set(Files "")
  foreach(Prefix IN LISTS TALLOWMERE_LAYER_${Layer})
    if(Prefix MATCHES "/$")
      # Files added later join their layer at the next build.
      set(Watch "")
      if(NOT CMAKE_SCRIPT_MODE_FILE)
        set(Watch CONFIGURE_DEPENDS)
      endif()
      file(GLOB_RECURSE Found ${Watch} "${SourceDir}/${Prefix}*.cpp" "${SourceDir}/${Prefix}*.h"
        "${SourceDir}/${Prefix}*.inc")
    else()
      set(Found "${SourceDir}/${Prefix}")
    endif()
    foreach(Path IN LISTS Found)
      file(RELATIVE_PATH RelPath "${SourceDir}" "${Path}")
      tallowmere_layer_of("${RelPath}" Owner)
      if(Owner STREQUAL Layer)
        list(APPEND Files "${Path}")
      endif()
    endforeach()
  endforeach()
  set(${OutVar} "${Files}" PARENT_SCOPE)
endfunction()

# Every source and header of the test suite, by absolute path, in OutVar. The sample files
# under tests/data/ are inputs of the tests, not code of the suite, and stay out.
function(tallowmere_test_files SourceDir OutVar)
  set(Watch "")
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(Watch CONFIGURE_DEPENDS)
  endif()
  file(GLOB_RECURSE Found ${Watch} "${SourceDir}/tests/*.cpp" "${SourceDir}/tests/*.h"
    "${SourceDir}/tests/*.inc")
  set(Files "")
  foreach(Path IN LISTS Found)
    file(RELATIVE_PATH RelPath "${SourceDir}" "${Path}")
    if(NOT RelPath MATCHES "^tests/data/")
      list(APPEND Files "${Path}")
    endif()
  endforeach()
  set(${OutVar} "${Files}" PARENT_SCOPE)
endfunction()

# The include folder of a layer's library, in OutVar: a folder under Root that shows only the
# layer's own paths (links to its folders and files in the source tree), so that a layer
# finds its own headers and, through the libraries it links, those of the layers below, and
# never a higher layer's, by whatever spelling. Includes keep their path from the source
# root ("services/document/page_map.h").
function(tallowmere_layer_include_dir SourceDir Root Layer OutVar)
  set(Dir "${Root}/${Layer}")
  file(REMOVE_RECURSE "${Dir}")
  foreach(Prefix IN LISTS TALLOWMERE_LAYER_${Layer})
    string(REGEX REPLACE "/$" "" Path "${Prefix}")
    cmake_path(GET Path PARENT_PATH Parent)
    file(MAKE_DIRECTORY "${Dir}/${Parent}")
    file(CREATE_LINK "${SourceDir}/${Path}" "${Dir}/${Path}" SYMBOLIC)
  endforeach()
  set(${OutVar} "${Dir}" PARENT_SCOPE)
endfunction()
