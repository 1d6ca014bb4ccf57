# Replay of crop, resize, text and image watermark on 200 full-HD frames, beside ffmpeg.
add_executable(bench_editor_replay ${CMAKE_CURRENT_LIST_DIR}/bench_replay.cpp)
target_link_libraries(bench_editor_replay PRIVATE kc_core)
