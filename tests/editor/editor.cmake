# The frame editor: history, action document and rubber band arithmetic; the window.
kc_add_test(test_editor_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_editor_core.cpp)
kc_add_test(test_editor_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_editor_window.cpp)
kc_add_test(test_editor_strip SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_editor_strip.cpp)
