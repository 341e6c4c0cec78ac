# cmake -DOUT=<header> -DNAME=<macro> -DLIST=<file naming one file a line> -P Impronta.cmake
# Writes a header defining NAME as one hash of the contents of the files listed; it is rewritten
# only when the hash changes, so that its users are not rebuilt for nothing.
file(STRINGS "${LIST}" files)
set(all "")
foreach(f IN LISTS files)
  file(SHA256 "${f}" h)
  string(APPEND all "${h}")
endforeach()
string(SHA256 hash "${all}")
string(SUBSTRING "${hash}" 0 16 hash)
set(text "#pragma once\n#define ${NAME} \"${hash}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
