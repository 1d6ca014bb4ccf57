# One edit of the frame editor on a full-HD picture beside ImageMagick (README-edits.md).
add_executable(bench_editor_edits ${CMAKE_CURRENT_LIST_DIR}/bench_editor_edits.cpp)
target_link_libraries(bench_editor_edits PRIVATE kc_core)
