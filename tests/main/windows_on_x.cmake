# Every window as a real X server shows it: the window tour program, run by the test under
# Xvfb with openbox.
add_executable(kc_window_tour ${CMAKE_CURRENT_LIST_DIR}/window_tour.cpp)
target_link_libraries(kc_window_tour PRIVATE kc_ui kc_vlibs kc_version)
kc_add_test(windows_on_x SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_on_x_test.cpp)
add_dependencies(windows_on_x kc_window_tour)
