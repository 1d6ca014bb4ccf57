kc_add_test(test_export_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_export_frames.cpp)
kc_add_test(test_export_frames_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_export_dialog.cpp)
