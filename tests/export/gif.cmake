# The animated GIF builder, its preview page and the "Save As GIF Image" dialog.
kc_add_test(test_gif_builder SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_builder.cpp ${CMAKE_CURRENT_LIST_DIR}/gif_testutil.h)
kc_add_test(test_gif_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/gif_testutil.h)
