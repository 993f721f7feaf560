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
# whose cases ctest lists one by one, tagged with LABEL (unit, integration, gui). It includes its
# own folder's headers as "tests/<suite>/X.h" and the shared rigs as "tests/support/X.h". A print run
# that a test makes without naming its own job store is recorded in one of the build tree, never
# in the user's.
function(marquill_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  marquill_headers(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    MARQUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MARQUILL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60
    # The suites run in one language whatever the developer's desktop speaks: English, as under C.
    ENVIRONMENT "MARQUILL_STORE=sqlite:${CMAKE_BINARY_DIR}/test-state/marquill.db;LC_ALL=;LC_MESSAGES=;LANGUAGE=;LANG=C.UTF-8")
endfunction()

# marquill_headers(TARGET [FOLDER folder]): TARGET's headers are included by their folder's name
# ("model/CText.h"), and whatever links TARGET sees that folder and no other. The build tree holds
# for each such target a folder of its own with one link in it, named like the source folder and
# pointing at it; that folder, not the repository's root, is TARGET's public include directory. A
# folder that includes a header of a target it does not link therefore fails to build. FOLDER is
# the source folder, relative to the repository (default: the folder of this CMakeLists.txt).
function(marquill_headers target)
  cmake_parse_arguments(H "" "FOLDER" "" ${ARGN})
  if(NOT H_FOLDER)
    file(RELATIVE_PATH H_FOLDER ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${H_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${H_FOLDER} ${root}/${H_FOLDER} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
