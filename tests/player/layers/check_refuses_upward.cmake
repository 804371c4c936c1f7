# The include check of the engine's layers over a fixture folder: it must fail naming each
# upward include, and only those.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DDIR=${FIXTURE}/render "-DALLOWED=render;base" -P ${CHECK}
  RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a folder with upward includes:\n${out}")
endif()
foreach(want IN ITEMS
    "render/upward.h: #include \"player/stage/timeline.h\"  (player/render may not include player/stage)"
    "render/facade.cpp: #include \"player/player.h\"  (player/render may not include the facade)"
    "render/climbs.h: #include \"../stage/timeline.h\"  (an include that climbs out of player/render)")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${want}\" in:\n${out}")
  endif()
endforeach()
string(FIND "${out}" "fine.h" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check refused an allowed include:\n${out}")
endif()
# With the stage allowed its include is fine; the facade and the climb are still refused.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DDIR=${FIXTURE}/render "-DALLOWED=render;base;stage" -P ${CHECK}
  RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out)
string(FIND "${out}" "upward.h" at)
if(result EQUAL 0 OR NOT at EQUAL -1)
  message(FATAL_ERROR "with the stage allowed, only the facade and the climb are refused:\n${out}")
endif()
