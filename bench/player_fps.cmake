# player_fps: frames per second of whole movies through the Player (a table, never a test).
add_executable(player_fps ${CMAKE_CURRENT_LIST_DIR}/player_fps.cpp)
target_link_libraries(player_fps PRIVATE vantorel_player vantorel_swfwriter)
