# The animated GIF builder, its preview page and the "Save As GIF Image" dialog.
kc_add_test(test_gif_builder SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_builder.cpp ${CMAKE_CURRENT_LIST_DIR}/gif_testutil.h)
target_include_directories(test_gif_builder PRIVATE ${PROJECT_SOURCE_DIR}/tests)
if(TARGET kc_ui AND EXISTS ${PROJECT_SOURCE_DIR}/src/strip/thumbnails_model.h AND EXISTS ${PROJECT_SOURCE_DIR}/src/controls/VLLinePanel.h)
  kc_add_test(test_gif_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/gif_testutil.h)
endif()
