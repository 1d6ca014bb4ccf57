kc_add_test(test_strip_sheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sheet.cpp)
kc_add_test(test_strip_wallpaper SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_wallpaper.cpp)
kc_add_test(test_sheet_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sheet_dialog.cpp)
