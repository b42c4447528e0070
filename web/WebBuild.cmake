# The browser build's compiler and linker settings (Emscripten), included by the top-level file only there.
set(TT_WEB_COMPAT ${CMAKE_CURRENT_LIST_DIR}/compat)
# The older libc++ and C library: what they lack, in one place (see compat/LibcxxCompat.h).
include_directories(BEFORE SYSTEM ${TT_WEB_COMPAT}/include)
add_compile_options(-include ${TT_WEB_COMPAT}/LibcxxCompat.h -Wno-deprecated-experimental-coroutine -fexceptions)
# A routine that resumes another does so by a tail call (symmetric transfer), which WebAssembly has only
# with its tail-call feature (Chrome 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-mtail-call)
add_link_options(-fexceptions -mtail-call)
add_library(web_compat STATIC ${TT_WEB_COMPAT}/LibcxxCompat.cpp)
link_libraries(web_compat)

# The page's module: WebGL 2 only, memory that grows, fetch for transfers, IndexedDB for the data folder,
# SDL's WebAudio output resumed by the first tap. The built-in resources come as a separate package
# (scripts/web-pack), so the wasm is not rebuilt when an asset changes.
set(TT_WEB_LINK_OPTIONS
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency']"
  # SDL's audio resumes the page's audio context on the first tap through these (names with a dollar
  # sign, read from a file so no shell or build tool expands them).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library-funcs.json)
# libzip and libpng need zlib, which their pkg-config files name only for static links.
find_package(ZLIB REQUIRED)
