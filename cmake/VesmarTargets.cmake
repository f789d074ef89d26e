# Helpers shared by every folder of the build.
include(GoogleTest)

# Our own code builds with warnings as errors (VESMAR_WERROR); generated code
# (moc, uic) is compiled with the same flags and is expected to stay clean.
# GCC 12 reports -Wrestrict inside std::string at -O3 and under the
# sanitizers, and -Wmaybe-uninitialized inside std::function under the
# sanitizers, where there is nothing wrong (GCC bug 105329): those stay
# warnings there.
function(vesmar_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VESMAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
    if(VESMAR_SANITIZE)
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    endif()
  endif()
endfunction()

# One test executable per *_test.cpp file of the calling folder.
#   vesmar_add_test_dir(LIBS lib1 lib2 ... [QT] [DEPENDS target ...]
#                       [SLOW stem=filter ...])
# QT: the test gets a main() that creates a QApplication (offscreen).
# DEPENDS: programs the tests start (built before the test).
# SLOW: the cases of program `stem` that the GoogleTest filter names start
# LibreOffice; they run as one ctest test ("<stem>.LibreOffice", label
# `slow`), in one process, so LibreOffice makes its profile once per program.
# Tests are discovered when ctest runs (not at build time). Every test process
# gets the offscreen platform, VESMAR_SOURCE_DIR (the source tree) and
# VESMAR_BIN_DIR (the programs' folder) and a home folder of its own (HOME and
# the XDG folders in a new empty temporary folder) from
# tests/support/test_environment.cpp.
function(vesmar_add_test_dir)
  cmake_parse_arguments(ARG "QT" "" "LIBS;SOURCES;DEPENDS;SLOW" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(folder_targets "")
  foreach(file IN LISTS test_files)
    get_filename_component(stem ${file} NAME_WE)
    set(target "t_${prefix}_${stem}")
    add_executable(${target} ${file} ${ARG_SOURCES})
    vesmar_strict(${target})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(${target} PRIVATE vesmar_test_environment GTest::gtest GTest::gmock ${ARG_LIBS})
    if(ARG_QT)
      target_link_libraries(${target} PRIVATE vesmar_test_qt_main Qt6::Test Qt6::Widgets)
    else()
      target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    if(ARG_DEPENDS)
      add_dependencies(${target} ${ARG_DEPENDS})
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(slow_filter "")
    foreach(slow IN LISTS ARG_SLOW)
      if(slow MATCHES "^${stem}=(.+)$")
        set(slow_filter "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(slow_filter)
      if(NOT slow_filter STREQUAL "*")
        gtest_discover_tests(${target}
          DISCOVERY_MODE PRE_TEST
          DISCOVERY_TIMEOUT 60
          TEST_FILTER "-${slow_filter}"
          PROPERTIES TIMEOUT 300 LABELS ${prefix})
      endif()
      add_test(NAME ${stem}.LibreOffice COMMAND ${target} --gtest_filter=${slow_filter})
      # COST: ctest starts the longest tests first, so a parallel run does
      # not end waiting for them.
      set_tests_properties(${stem}.LibreOffice PROPERTIES TIMEOUT 900 LABELS "${prefix};slow" COST 1000)
    else()
      gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 LABELS ${prefix})
    endif()
    list(APPEND folder_targets ${target})
  endforeach()
  # One target and one ctest label per folder ("platform_db"), so a build can
  # make and run the tests of a few folders only (the sanitizer run does).
  if(folder_targets)
    add_custom_target(tests_${prefix} DEPENDS ${folder_targets})
  endif()
endfunction()
