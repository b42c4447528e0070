# The table of allowed arrows between modules, shared with the include check.
set(TT_LAYERS_FILE ${CMAKE_CURRENT_LIST_DIR}/../tests/layering/Layers.cmake)

# The include path of a target names only the modules it links: each module's headers are reached through a
# folder of its own in the build tree (include/<target>/<module path>, a link to the sources), never through
# the project root. So an include of a module that a target does not link fails to compile.
function(tt_module_headers name module)
  set(dir ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${dir}/${module} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${module} ${dir}/${module} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${dir})
endfunction()

# The module a target belongs to: the folder it is declared in, from the project root.
function(tt_current_module out)
  file(RELATIVE_PATH module ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${module} PARENT_SCOPE)
endfunction()

# tt_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per engine module and per game subsystem. DEPS are the modules its headers use (its
# users see them too), PRIVATE_DEPS those only its sources use. Every dependency must be a target: a
# misspelt or missing one stops the configure step (see tt_check_dependencies).
function(tt_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  tt_current_module(module)
  tt_module_headers(${name} ${module})
  set_property(TARGET ${name} PROPERTY TT_MODULE ${module})
  set_property(GLOBAL APPEND PROPERTY TT_LIBRARIES ${name})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  if(A_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS})
  endif()
endfunction()

# Headers shared by the test programs (fixtures, loopback servers): the tests tree, for test targets only.
function(tt_test_headers name)
  set(dir ${PROJECT_BINARY_DIR}/include/tests)
  if(NOT EXISTS ${dir}/tests)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${dir}/tests SYMBOLIC)
  endif()
  target_include_directories(${name} PRIVATE ${dir})
endfunction()

# tt_test(<name> SOURCES ... DEPS ...): one GoogleTest binary per library target, registered with CTest.
function(tt_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} test_main GTest::gtest GTest::gmock)
  tt_test_headers(${name})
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
  target_compile_definitions(${name} PRIVATE TT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TT_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# The modules whose headers a target's users reach through it: its own and, transitively, those it links
# publicly (a private link of a static library only adds to the link line).
function(tt_visible_modules target out)
  set(result)
  get_property(module TARGET ${target} PROPERTY TT_MODULE)
  if(module)
    list(APPEND result ${module})
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    foreach(dep IN LISTS iface)
      if(dep MATCHES "^\\$<LINK_ONLY:" OR dep MATCHES "::" OR NOT TARGET ${dep})
        continue()
      endif()
      tt_visible_modules(${dep} sub)
      list(APPEND result ${sub})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Run last: every library's direct dependencies are targets, and each module on its include path (what it
# links and what those expose) is one its module may use by the table in tests/layering/Layers.cmake (the
# same table the include check reads).
function(tt_check_dependencies)
  include(${TT_LAYERS_FILE})
  get_property(libraries GLOBAL PROPERTY TT_LIBRARIES)
  set(failures 0)
  foreach(lib IN LISTS libraries)
    get_property(from TARGET ${lib} PROPERTY TT_MODULE)
    tt_layer_of(${from} from_layer)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(NOT deps)
      continue()
    endif()
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      # Imported libraries (pkg-config's, a package's) are seen only where they were found; CMake itself
      # refuses a missing name with "::" in it.
      if(dep MATCHES "::")
        continue()
      endif()
      if(NOT TARGET ${dep})
        message(SEND_ERROR "${lib} (${from}) links ${dep}, which is not a target")
        math(EXPR failures "${failures} + 1")
        continue()
      endif()
      tt_visible_modules(${dep} reached)
      foreach(to IN LISTS reached)
        tt_layer_of(${to} to_layer)
        if(to STREQUAL from OR NOT from_layer OR NOT to_layer OR to_layer STREQUAL from_layer)
          continue()
        endif()
        if(NOT to_layer IN_LIST allowed_${from_layer})
          message(SEND_ERROR "${lib} (${from}) may not see ${to}, which it reaches by linking ${dep}")
          math(EXPR failures "${failures} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} dependency link(s) are missing or run the wrong way")
  endif()
endfunction()
