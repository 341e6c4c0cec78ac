# Helpers shared by every folder's CMakeLists.txt.

# Standard and Qt headers precompiled once, in fixora_pch, and reused by every target of
# the suite. Every object is compiled position-independent (see the top CMakeLists.txt) so
# that libraries, programs and tests share the one header.
set(FIXORA_PCH_HEADERS
  <string> <vector> <map> <memory> <optional> <functional> <stdexcept> <cstdint>
  <QString> <QStringList> <QDateTime> <QVariant> <QByteArray> <QDebug>)
add_library(fixora_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
target_link_libraries(fixora_pch PUBLIC Qt6::Core)
target_precompile_headers(fixora_pch PRIVATE ${FIXORA_PCH_HEADERS})

function(fixora_use_pch target)
  target_precompile_headers(${target} REUSE_FROM fixora_pch)
endfunction()

# A static library of the suite: fixora_library(<name> SOURCES ... DEPS ...)
function(fixora_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  fixora_use_pch(${name})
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
  fixora_use_pch(${name})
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
  fixora_use_pch(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A library of logic without widgets (SQL, validation, numbering, save sequences), which
# tests drive without a screen: fixora_core_library(<name> SOURCES ... DEPS ...). The build
# refuses a core that reaches the widget library through any of its links.
function(fixora_core_library name)
  fixora_library(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY FIXORA_CORES ${name})
endfunction()

# Run once every folder is added: fails the configuration when a core library links,
# directly or through another library, Qt's widgets or the suite's widget layer.
function(fixora_check_cores)
  set(forbidden Qt6::Widgets Qt6::PrintSupport fixora_ui)
  get_property(cores GLOBAL PROPERTY FIXORA_CORES)
  foreach(core IN LISTS cores)
    set(seen)
    set(todo ${core})
    while(todo)
      list(POP_FRONT todo t)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
      if(t IN_LIST seen OR NOT TARGET ${t})
        continue()
      endif()
      list(APPEND seen ${t})
      if(t IN_LIST forbidden)
        message(FATAL_ERROR "La libreria senza finestre ${core} si collega a ${t}: la logica non deve dipendere dai widget.")
      endif()
      get_target_property(imported ${t} IMPORTED)
      set(libs)
      if(NOT imported)
        get_target_property(direct ${t} LINK_LIBRARIES)
        if(direct)
          list(APPEND libs ${direct})
        endif()
      endif()
      get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND libs ${iface})
      endif()
      list(APPEND todo ${libs})
    endwhile()
  endforeach()
endfunction()
