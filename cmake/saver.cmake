# The saver's portable core: no Qt, no Windows header.
add_library(vantorel_core STATIC
  platform/memory32.cpp
  settings/settings.cpp
  display/player_control.cpp
  display/frmScreen.cpp
  config/frmConfig.cpp
  dialogs/mCommonDialog.cpp
  startup/SubMain.cpp
)
target_include_directories(vantorel_core PUBLIC ${CMAKE_SOURCE_DIR})

# The recording double the behavioural tests run the core on.
add_library(vantorel_platform_fake STATIC platform/fake/fake_platform.cpp)
# It writes its record of calls in UTF-8 with the engine's encoder.
if(TARGET vantorel_player_base)
  target_link_libraries(vantorel_platform_fake PUBLIC vantorel_core PRIVATE vantorel_player_base)
else()
  target_link_libraries(vantorel_platform_fake PUBLIC vantorel_core PRIVATE vantorel_player)
endif()

# The player control's state, shared by the backends that host the engine.
add_library(vantorel_hosted_player STATIC platform/hosted_player.cpp)
target_include_directories(vantorel_hosted_player PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vantorel_hosted_player PUBLIC vantorel_player)

if(VANTOREL_QT AND EXISTS ${CMAKE_SOURCE_DIR}/platform/qt/CMakeLists.txt)
  add_subdirectory(platform/qt)
endif()

if(WIN32)
  add_subdirectory(platform/win32)
endif()
