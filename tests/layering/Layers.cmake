# The allowed arrows between modules, read by the include check (CheckLayering.cmake) and by the build, which
# refuses a library linking a module its row does not list. A module is engine/<folder>, game/<folder> or app.
# Adding an arrow here is a design decision: it must run the right way (app -> game -> engine, engine never
# to game).

set(allowed_engine/core "")
set(allowed_engine/device "engine/core")
set(allowed_engine/files "engine/core")
set(allowed_engine/net "engine/core;engine/files;engine/device")
set(allowed_engine/input "engine/core")
set(allowed_engine/physics "engine/core")
set(allowed_engine/anim "engine/core")
set(allowed_engine/tween "engine/core")
set(allowed_engine/pool "engine/core")
set(allowed_engine/prefs "engine/core;engine/files")
set(allowed_engine/audio "engine/core")
set(allowed_engine/render "engine/core;engine/device;engine/files")
# Render headers carry the device module (a particle system owns its random source), so whatever sees
# render sees device too.
set(allowed_engine/ui "engine/core;engine/device;engine/input;engine/render")
set(allowed_engine/gl "engine/core;engine/device;engine/render")
set(allowed_engine/sdl "engine/core;engine/audio;engine/device;engine/gl;engine/input;engine/render;engine/ui")

# Game subsystems in dependency order: shell <- data <- resources <- level <- ui <- boot; analytics and
# import sit beside them. The game may use any engine module but the backends (sdl, gl), which only the app and
# the look tools under game/ui/demo pick.
set(engine_all "engine/core;engine/device;engine/files;engine/net;engine/input;engine/physics;engine/anim;engine/tween;engine/pool;engine/prefs;engine/audio;engine/render;engine/ui")
set(allowed_game/shell "${engine_all}")
set(allowed_game/data "${engine_all};game/shell")
set(allowed_game/resources "${engine_all};game/shell;game/data")
set(allowed_game/analytics "${engine_all};game/shell;game/data")
set(allowed_game/level "${engine_all};game/shell;game/data;game/resources;game/analytics")
set(allowed_game/import "${engine_all};game/shell;game/data;game/resources;game/level")
set(allowed_game/ui "${engine_all};game/shell;game/data;game/resources;game/analytics;game/level;game/import")
set(allowed_game/boot "${allowed_game/ui};game/ui")
set(allowed_game/ui/demo "${allowed_game/ui};game/ui;game/boot;engine/sdl;engine/gl")
set(allowed_app "${allowed_game/ui};game/ui;game/boot;engine/sdl;engine/gl")

# The row a module folder is checked against; empty for folders outside the layers (tools, tests).
function(tt_layer_of module out)
  if(module MATCHES "^app(/|$)")
    set(${out} "app" PARENT_SCOPE)
  elseif(module MATCHES "^game/ui/demo(/|$)")
    set(${out} "game/ui/demo" PARENT_SCOPE)
  elseif(module MATCHES "^((engine|game)/[^/]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
