# cmake -DLIB=<libfixora_db.so> -DNM=<nm> -DSTRIP=<strip> -DWORK=<folder> -P UnaCopiaSpogliata.cmake:
# UnaCopia.cmake fails on a stripped second copy of the database layer, which keeps its
# symbols in the dynamic table alone, and passes the layer's own library.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/lib")
file(COPY_FILE "${LIB}" "${WORK}/lib/libfixora_db.so")
set(check "${CMAKE_CURRENT_LIST_DIR}/UnaCopia.cmake")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DDIST=${WORK}" "-DNM=${NM}" -P "${check}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The layer's own library alone fails the check:\n${said}")
endif()

file(COPY_FILE "${LIB}" "${WORK}/lib/libcopia.so")
execute_process(COMMAND "${STRIP}" --strip-all "${WORK}/lib/libcopia.so" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${STRIP} cannot strip ${WORK}/lib/libcopia.so")
endif()
# Stripped: the linker's table has nothing of the layer left.
execute_process(COMMAND "${NM}" --defined-only "${WORK}/lib/libcopia.so" OUTPUT_VARIABLE symbols ERROR_QUIET)
if(symbols MATCHES "_ZN2fx2db")
  message(FATAL_ERROR "The copy kept its symbols: it is not stripped")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" "-DDIST=${WORK}" "-DNM=${NM}" -P "${check}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
if(rc EQUAL 0 OR NOT said MATCHES "lib/libcopia\\.so: [0-9]+ ")
  message(FATAL_ERROR "The check passes a stripped copy of the database layer (exit ${rc}):\n${said}")
endif()
file(REMOVE_RECURSE "${WORK}")
