# Frame files and the contact sheet against ffmpeg and ImageMagick; see README-frames.md.
add_executable(bench_frames ${CMAKE_CURRENT_LIST_DIR}/bench_frames.cpp)
target_link_libraries(bench_frames PRIVATE kc_core)
