# Capture speed: Next 50 through the player and the by-frame capture, against ffmpeg.
add_executable(kc_bench_capture ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_link_libraries(kc_bench_capture PRIVATE kc_core kc_vlibs kc_version)
