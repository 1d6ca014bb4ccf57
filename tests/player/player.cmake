# The player's tests. The videos they play are made once by the fixture test
# player_videos (ffmpeg command line) into <build>/testvideos/.
add_executable(kc_make_test_videos ${CMAKE_CURRENT_LIST_DIR}/make_test_videos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestVideos.cpp ${CMAKE_CURRENT_LIST_DIR}/TestVideos.h)
target_link_libraries(kc_make_test_videos PRIVATE Qt6::Core Qt6::Gui)
target_compile_definitions(kc_make_test_videos PRIVATE KC_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_test(NAME player_videos COMMAND kc_make_test_videos)
set_tests_properties(player_videos PROPERTIES FIXTURES_SETUP player_videos TIMEOUT 900)

kc_add_test(player_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_player.cpp ${CMAKE_CURRENT_LIST_DIR}/TestVideos.cpp
  VLIBS)
set_tests_properties(player_tests PROPERTIES FIXTURES_REQUIRED player_videos)

kc_add_test(player_audio_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_player_audio.cpp ${CMAKE_CURRENT_LIST_DIR}/TestVideos.cpp
  VLIBS)
set_tests_properties(player_audio_tests PROPERTIES FIXTURES_REQUIRED player_videos)

# The frame-accuracy sweep: a command for any file (kc_frame_sweep FILE...) and a test over
# small made files and one short real clip.
add_executable(kc_frame_sweep ${CMAKE_CURRENT_LIST_DIR}/frame_sweep_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameSweep.cpp ${CMAKE_CURRENT_LIST_DIR}/FrameSweep.h)
target_link_libraries(kc_frame_sweep PRIVATE kc_core kc_vlibs kc_version)

kc_add_test(player_sweep_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_player_sweep.cpp ${CMAKE_CURRENT_LIST_DIR}/FrameSweep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestVideos.cpp
  VLIBS)
set_tests_properties(player_sweep_tests PROPERTIES FIXTURES_REQUIRED player_videos)

# The sound path alone (TAudioOutput through its null device).
kc_add_test(audio_output_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_audio_output.cpp ${CMAKE_CURRENT_LIST_DIR}/TestVideos.cpp
  VLIBS)
set_tests_properties(audio_output_tests PROPERTIES FIXTURES_REQUIRED player_videos)
