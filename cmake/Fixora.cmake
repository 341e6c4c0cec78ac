# Helpers shared by every folder's CMakeLists.txt.

# Standard and Qt headers precompiled for every target of the suite.
set(FIXORA_PCH_HEADERS
  <string> <vector> <map> <memory> <optional> <functional> <stdexcept> <cstdint>
  <QString> <QStringList> <QDateTime> <QVariant> <QByteArray> <QDebug>)

# A static library of the suite: fixora_library(<name> SOURCES ... DEPS ...)
function(fixora_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_precompile_headers(${name} PRIVATE ${FIXORA_PCH_HEADERS})
endfunction()

# A program of the installation: fixora_program(<name> DEST <"." | "SP" | "SP/ModuliStampaRicevute"> SOURCES ... DEPS ...)
function(fixora_program name)
  cmake_parse_arguments(A "" "DEST" "SOURCES;DEPS" ${ARGN})
  if(NOT A_DEST)
    set(A_DEST ".")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${FIXORA_DIST_DIR}/${A_DEST}")
  file(RELATIVE_PATH rel "${FIXORA_DIST_DIR}/${A_DEST}" "${FIXORA_DIST_DIR}/lib")
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/${rel}")
  target_precompile_headers(${name} PRIVATE ${FIXORA_PCH_HEADERS})
endfunction()

# A test program registered with ctest: fixora_test(<name> SOURCES ... DEPS ...)
# Links the shared test support (fresh installation folder, database fixtures, a main
# that starts Qt on the offscreen platform).
function(fixora_test name)
  if(NOT FIXORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE fixora_testsupport ${A_DEPS})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${FIXORA_DIST_DIR}/lib")
  target_precompile_headers(${name} PRIVATE ${FIXORA_PCH_HEADERS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
