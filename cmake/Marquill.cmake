# Adds every immediate subfolder of DIR that has a CMakeLists.txt, so a new
# test suite, tool or benchmark needs no edit of a shared file.
function(marquill_add_subdirs dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# marquill_test(NAME LABEL SOURCES... LIBS ...): one GoogleTest executable
# whose cases ctest lists one by one, tagged with LABEL (unit, integration, gui). A print run
# that a test makes without naming its own job store is recorded in one of the build tree, never
# in the user's.
function(marquill_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    MARQUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MARQUILL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60
    ENVIRONMENT "MARQUILL_STORE=sqlite:${CMAKE_BINARY_DIR}/test-state/marquill.db")
endfunction()
