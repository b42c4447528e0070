# Every source file is named in a CMakeLists.txt: its own folder's or, as sub/File.cpp, a parent's. With
# explicit source lists a file nobody listed would otherwise never be built.
# Usage: cmake -DROOT=<source dir> -P CheckSourceLists.cmake

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "pass -DROOT=<source dir>")
endif()

file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/engine/*.cpp ${ROOT}/game/*.cpp ${ROOT}/app/*.cpp ${ROOT}/tools/*.cpp ${ROOT}/tests/*.cpp
  ${ROOT}/bench/*.cpp ${ROOT}/fuzz/*.cpp)
# The build tree of an in-source build, and the trees the layering test configures, are not sources.
list(FILTER files EXCLUDE REGEX "^tests/layering/refused/")

set(failures 0)
foreach(f IN LISTS files)
  get_filename_component(dir ${f} DIRECTORY)
  get_filename_component(name ${f} NAME)
  set(listed FALSE)
  set(rel ${name})
  while(TRUE)
    if(EXISTS ${ROOT}/${dir}/CMakeLists.txt)
      file(READ ${ROOT}/${dir}/CMakeLists.txt text)
      string(REGEX MATCH "(^|[ \t\n(/])${rel}([ \t\n)]|$)" hit "${text}")
      if(hit)
        set(listed TRUE)
        break()
      endif()
    endif()
    if(dir STREQUAL "" OR NOT dir MATCHES "/")
      break()
    endif()
    get_filename_component(last ${dir} NAME)
    get_filename_component(dir ${dir} DIRECTORY)
    set(rel "${last}/${rel}")
  endwhile()
  if(NOT listed)
    message(SEND_ERROR "${f} is in no CMakeLists.txt source list")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

list(LENGTH files checked)
if(failures GREATER 0)
  message(FATAL_ERROR "source lists: ${failures} file(s) unlisted")
endif()
message(STATUS "source lists: ${checked} files checked")
