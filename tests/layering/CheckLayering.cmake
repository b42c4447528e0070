# Reads every #include "..." under engine/, game/ and app/ and checks it against the allowed arrows (Layers.cmake).
# Usage: cmake -DROOT=<source dir> -P CheckLayering.cmake
#
# A module is engine/<folder>, game/<folder> or app. An include of a header in the module itself is always
# fine; any other module it names must be listed among the includer's allowed modules in Layers.cmake.
# Window, GL and audio device headers (SDL, epoxy, GL/) are allowed only in engine/sdl and engine/gl.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "pass -DROOT=<source dir>")
endif()

file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/game/*.h ${ROOT}/game/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp)

function(module_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  tt_layer_of("${dir}" layer)
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(f IN LISTS files)
  module_of(${f} from)
  if(from STREQUAL "")
    continue()
  endif()
  if(NOT DEFINED allowed_${from})
    message(SEND_ERROR "${f}: module ${from} has no row in the layering table")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_1}")
      if(inc MATCHES "^(engine|game|app)/")
        module_of(${inc} to)
        if(to STREQUAL "game/ui/demo")
          set(to "game/ui")
        endif()
        set(self "${from}")
        if(from STREQUAL "game/ui/demo")
          set(self "game/ui/demo;game/ui")
        endif()
        if(NOT to IN_LIST self AND NOT to IN_LIST allowed_${from})
          message(SEND_ERROR "${f}: ${from} may not include ${inc} (${to})")
          math(EXPR failures "${failures} + 1")
        endif()
      endif()
    elseif(line MATCHES "include[ \t]*<(SDL|epoxy/|GL/)")
      if(NOT from MATCHES "^engine/(sdl|gl)$")
        message(SEND_ERROR "${f}: window and GL headers belong in engine/sdl or engine/gl (${line})")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(failures GREATER 0)
  message(FATAL_ERROR "layering: ${failures} include(s) run the wrong way")
endif()
message(STATUS "layering: ${checked} files checked")
