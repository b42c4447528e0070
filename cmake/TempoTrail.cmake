# tt_library(<name> SOURCES ... [DEPS ...])
# One static library per engine module and per game subsystem; sources from the project root down.
function(tt_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# tt_test(<name> SOURCES ... DEPS ...): one GoogleTest binary per library target, registered with CTest.
function(tt_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TT_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TT_TEST=1")
endfunction()

# tt_bench(<name> SOURCES ... DEPS ...)
function(tt_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TT_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, so modules can land independently.
macro(tt_add_subdirs)
  file(GLOB _tt_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _tt_children)
  foreach(_tt_child IN LISTS _tt_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_tt_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_tt_child}/CMakeLists.txt)
      add_subdirectory(${_tt_child})
    endif()
  endforeach()
endmacro()

# tt_existing_targets(<out> names...): the subset of names that are targets already, so a subsystem can link
# the engine modules as they land.
function(tt_existing_targets out)
  set(result)
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      list(APPEND result ${t})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
