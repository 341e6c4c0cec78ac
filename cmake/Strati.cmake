# cmake -DSOURCE=<tree> -P Strati.cmake: the folders below the main program include none of its
# headers. Fails naming each include of main/ found in shared/, testsupport/, components/ or
# platform/.
set(trovati "")
foreach(cartella IN ITEMS shared testsupport components platform)
  file(GLOB_RECURSE sorgenti "${SOURCE}/${cartella}/*.h" "${SOURCE}/${cartella}/*.cpp")
  foreach(f IN LISTS sorgenti)
    file(STRINGS "${f}" righe REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]main/")
    foreach(r IN LISTS righe)
      file(RELATIVE_PATH nome "${SOURCE}" "${f}")
      list(APPEND trovati "${nome}: ${r}")
    endforeach()
  endforeach()
endforeach()
if(trovati)
  list(JOIN trovati "\n  " elenco)
  message(FATAL_ERROR "A folder below the main program includes its headers:\n  ${elenco}")
endif()
