# The player's benchmark: capture, exact seeks and playback on a 1080p long-GOP H.264 file,
# side by side with the ffmpeg command line. See README.md.
add_executable(kc_bench_player ${CMAKE_CURRENT_LIST_DIR}/bench_player.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/TestVideos.cpp ${PROJECT_SOURCE_DIR}/tests/player/TestVideos.h)
target_include_directories(kc_bench_player PRIVATE ${PROJECT_SOURCE_DIR}/tests/player)
target_link_libraries(kc_bench_player PRIVATE kc_core kc_vlibs kc_version)
target_compile_definitions(kc_bench_player PRIVATE KC_BINARY_DIR="${PROJECT_BINARY_DIR}")
