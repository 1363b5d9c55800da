# Removes the static initializer from rcc's C++ output (cmake -DInput=... -DOutput=... -P),
# so that the resources it holds are registered only by an explicit call of its
# qInitResources_<name>() function. Fails when the output no longer has the expected shape.
file(READ "${Input}" Text)
string(REGEX REPLACE "namespace {[ \n]*struct initializer {.*} dummy;[ \n]*}[ \n]*" "" Stripped "${Text}")
if(Stripped STREQUAL Text OR Stripped MATCHES "initializer")
  message(FATAL_ERROR "${Input}: could not remove the resource initializer")
endif()
file(WRITE "${Output}" "${Stripped}")
