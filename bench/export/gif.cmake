# Animated GIF against ffmpeg and ImageMagick; see README.md.
add_executable(bench_gif ${CMAKE_CURRENT_LIST_DIR}/bench_gif.cpp)
target_link_libraries(bench_gif PRIVATE kc_core)
target_compile_definitions(bench_gif PRIVATE KC_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KC_BINARY_DIR="${PROJECT_BINARY_DIR}")
