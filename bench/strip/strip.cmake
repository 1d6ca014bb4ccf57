add_executable(bench_strip ${CMAKE_CURRENT_LIST_DIR}/bench_strip.cpp)
target_link_libraries(bench_strip PRIVATE kc_ui)
