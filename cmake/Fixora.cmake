# Helpers shared by every folder's CMakeLists.txt.

# Standard and Qt headers precompiled once, in fixora_pch, and reused by every target of
# the suite. Every object is compiled position-independent (see the top CMakeLists.txt) so
# that libraries, programs and tests share the one header.
set(FIXORA_PCH_HEADERS
  <string> <vector> <map> <memory> <optional> <functional> <stdexcept> <cstdint>
  <QString> <QStringList> <QDateTime> <QVariant> <QByteArray> <QDebug>)
# clang writes the folders of the build into its precompiled header, so the header's checksum,
# and with it every object the cache keeps of a clang build, differs from one clone to the next:
# the fuzz build (clang) goes without it (-DFIXORA_PCH=OFF) and its objects carry over.
option(FIXORA_PCH "Compile through the shared precompiled header" ON)
if(FIXORA_PCH)
  add_library(fixora_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(fixora_pch PUBLIC Qt6::Core)
  target_precompile_headers(fixora_pch PRIVATE ${FIXORA_PCH_HEADERS})

  # The compiler cache hashes a checksum written beside the precompiled header instead of the
  # header itself (over a hundred megabytes, which every compilation that hits would read whole:
  # most of a build from the cache went there). The checksum is made once the header is.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(fixora_pch_file "${CMAKE_BINARY_DIR}/CMakeFiles/fixora_pch.dir/cmake_pch.hxx.pch")
  else()
    set(fixora_pch_file "${CMAKE_BINARY_DIR}/CMakeFiles/fixora_pch.dir/cmake_pch.hxx.gch")
  endif()
  add_custom_command(OUTPUT "${fixora_pch_file}.sum"
    COMMAND ${CMAKE_COMMAND} "-DIN=${fixora_pch_file}" "-DOUT=${fixora_pch_file}.sum"
      -P "${CMAKE_CURRENT_LIST_DIR}/SommaPch.cmake"
    DEPENDS "${fixora_pch_file}" "${CMAKE_CURRENT_LIST_DIR}/SommaPch.cmake" VERBATIM)
  add_custom_target(fixora_pch_somma DEPENDS "${fixora_pch_file}.sum")
endif()

function(fixora_use_pch target)
  if(FIXORA_PCH)
    target_precompile_headers(${target} REUSE_FROM fixora_pch)
    add_dependencies(${target} fixora_pch_somma)
  endif()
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

# The environment of every test, whether ctest is started by test.sh or by hand: Qt's
# offscreen platform, leak detection with the suppressions of the libraries' own allocations,
# a stop at the first undefined behaviour. The sanitizer options go in front of the caller's
# own, so that a caller's setting (ASAN_OPTIONS=detect_leaks=0) still wins.
set(FIXORA_TEST_ASAN_OPTIONS "detect_leaks=1:abort_on_error=0")
set(FIXORA_TEST_LSAN_OPTIONS "suppressions=${CMAKE_SOURCE_DIR}/testsupport/lsan.supp:print_suppressions=0")
set(FIXORA_TEST_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")

include("${CMAKE_CURRENT_LIST_DIR}/../testsupport/DurateProgrammi.cmake")

# A test program registered with ctest: fixora_test(<name> SOURCES ... DEPS ...)
# Links the shared test support (fresh installation folder, database fixtures, a main
# that starts Qt on the offscreen platform), the schema fixture when it links the schema, and
# the restore of the program's context when it reaches the frame.
#
# ctest lists its tests by running it. A script before the listing gives the listing the
# test environment too (it starts Qt and the sanitizers like every test) and drops a list
# made under the other engine choice (FIXORA_TEST_SQLITE_ONLY changes which tests exist);
# a script after it restores ctest's environment and gives every test the test environment.
function(fixora_test name)
  if(NOT FIXORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "NO_LEAK_CHECK" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE fixora_testsupport ${A_DEPS})
  # A test over the schema gets its fixture (testsupport/SchemaTest.h).
  fixora_link_closure(reached ${name})
  if(fixora_schema IN_LIST reached)
    target_link_libraries(${name} PRIVATE fixora_testsupport_schema)
  endif()
  # A test that reaches the frame gets the program's context back after each test.
  if(fixora_frame_logica IN_LIST reached)
    target_link_libraries(${name} PRIVATE fixora_frame_ripristino)
  endif()
  # NO_LEAK_CHECK: the leak checker's own tracer crashes at the exit of this program
  # (after every test passed); ASan's other checks stay on.
  set(FIXORA_TEST_ASAN_APPEND "")
  if(A_NO_LEAK_CHECK)
    set(FIXORA_TEST_ASAN_APPEND ":detect_leaks=0")
  endif()
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${FIXORA_DIST_DIR}/lib")
  if(FIXORA_SANITIZE)
    # ctest runs the program through a script that runs it once more only when the leak
    # checker's own tracer crashed after the tests had passed.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/testsupport/esegui_test.sh")
  endif()
  fixora_use_pch(${name})

  set(FIXORA_TEST_NAME ${name})
  # The first discovery of a target writes "<name>[1]_tests.cmake".
  set(FIXORA_TEST_LIST_FILE "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
  set(FIXORA_TEST_ENGINES_STAMP "${CMAKE_CURRENT_BINARY_DIR}/${name}_engines.txt")
  set(FIXORA_TEST_EXECUTABLE "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(dir "${CMAKE_SOURCE_DIR}/testsupport")
  configure_file("${dir}/ctest_before.cmake.in" "${name}_before.cmake" @ONLY)
  configure_file("${dir}/ctest_after.cmake.in" "${name}_after.cmake" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${name}_before.cmake")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS caso)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${name}_after.cmake")

  # The same cases as one test of the whole program (label "programma"), for the full run:
  # the program starts once for all its cases instead of once per case (about a second and
  # a half each with the sanitizers and Qt), each case still on a database of its own. Its
  # report in gtest's XML tells which cases ran on which engine.
  add_test(NAME ${name} COMMAND ${name} "--gtest_output=xml:${CMAKE_BINARY_DIR}/risultati/${name}.xml")
  # The longer programs start first (their COST, testsupport/DurateProgrammi.cmake).
  if(DEFINED FIXORA_DURATA_${name})
    set_tests_properties(${name} PROPERTIES COST ${FIXORA_DURATA_${name}})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS programma TIMEOUT 1800 ENVIRONMENT_MODIFICATION
    "QT_QPA_PLATFORM=set:offscreen;ASAN_OPTIONS=string_prepend:${FIXORA_TEST_ASAN_OPTIONS}:;ASAN_OPTIONS=string_append:${FIXORA_TEST_ASAN_APPEND};LSAN_OPTIONS=string_prepend:${FIXORA_TEST_LSAN_OPTIONS}:;UBSAN_OPTIONS=string_prepend:${FIXORA_TEST_UBSAN_OPTIONS}:")
endfunction()

# Definitions that carry a path of this build (a helper program, a file) for the test sources
# that use them: fixora_test_paths(<source>... DEFINITIONS <name>=<path>...). Each path is
# written relative to the build folder, which the test finds at run time
# (test::buildPath, testsupport/BuildPaths.h): the objects are then the same in a clone in
# another folder, and come from the compiler cache.
function(fixora_test_paths)
  cmake_parse_arguments(A "" "" "DEFINITIONS" ${ARGN})
  set(definitions "")
  foreach(d IN LISTS A_DEFINITIONS)
    if(NOT d MATCHES "^([A-Za-z_0-9]+)=(.+)$")
      message(FATAL_ERROR "fixora_test_paths: ${d} non è nella forma NOME=percorso.")
    endif()
    list(APPEND definitions "${CMAKE_MATCH_1}=\"$<PATH:RELATIVE_PATH,${CMAKE_MATCH_2},${CMAKE_BINARY_DIR}>\"")
  endforeach()
  set_property(SOURCE ${A_UNPARSED_ARGUMENTS} APPEND PROPERTY COMPILE_DEFINITIONS ${definitions})
endfunction()

# A library of logic without widgets (SQL, validation, numbering, save sequences), which
# tests drive without a screen: fixora_core_library(<name> SOURCES ... DEPS ...). The build
# refuses a core that reaches the widget library through any of its links.
function(fixora_core_library name)
  fixora_library(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY FIXORA_CORES ${name})
endfunction()

# Every target that target reaches through its links, itself included, into out.
function(fixora_link_closure out target)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    if(NOT imported)
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND todo ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND todo ${iface})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Run once every folder is added: fails the configuration when a core library links,
# directly or through another library, Qt's widgets or the suite's widget layer.
function(fixora_check_cores)
  set(forbidden Qt6::Widgets Qt6::PrintSupport fixora_ui)
  get_property(cores GLOBAL PROPERTY FIXORA_CORES)
  foreach(core IN LISTS cores)
    fixora_link_closure(reached ${core})
    foreach(t IN LISTS forbidden)
      if(t IN_LIST reached)
        message(FATAL_ERROR "La libreria senza finestre ${core} si collega a ${t}: la logica non deve dipendere dai widget.")
      endif()
    endforeach()
  endforeach()
endfunction()

# Run once every folder is added: moc only for the targets that need it. A target whose
# sources (and the headers beside them, which moc would scan) declare no Q_OBJECT, Q_GADGET
# or Q_NAMESPACE gets no moc step and no empty moc unit to compile: nine targets in ten,
# about a sixth of a build from nothing, and steps the compiler cache cannot skip. Editing
# a file of such a target configures again first (a second or two).
function(fixora_automoc_where_needed)
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      get_target_property(automoc ${t} AUTOMOC)
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR NOT automoc)
        continue()
      endif()
      get_target_property(sources ${t} SOURCES)
      get_target_property(tdir ${t} SOURCE_DIR)
      set(needed FALSE)
      set(scanned "")
      foreach(s IN LISTS sources)
        if(s MATCHES "\\$<")
          set(needed TRUE)
          break()
        endif()
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY "${tdir}" OUTPUT_VARIABLE file)
        cmake_path(REPLACE_EXTENSION file LAST_ONLY ".h" OUTPUT_VARIABLE header)
        if(NOT EXISTS "${file}")
          set(needed TRUE)
          break()
        endif()
        foreach(f IN ITEMS "${file}" "${header}")
          if(EXISTS "${f}")
            list(APPEND scanned "${f}")
            file(STRINGS "${f}" marks REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include .*moc")
            if(marks)
              set(needed TRUE)
              break()
            endif()
          endif()
        endforeach()
        if(needed)
          break()
        endif()
      endforeach()
      if(NOT needed)
        set_target_properties(${t} PROPERTIES AUTOMOC OFF)
        # The files scanned are the configuration's own inputs: a Q_OBJECT written into one
        # of them makes the next build configure again, and moc the target, by itself.
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scanned})
      endif()
    endforeach()
  endwhile()
endfunction()
