# Text and image watermarks, the replay of the edits on every frame and the "Save" prompt.
kc_add_test(test_editor_watermark SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_watermark.cpp ${CMAKE_CURRENT_LIST_DIR}/wm_fixture.h)
kc_add_test(test_editor_replay SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_replay.cpp ${CMAKE_CURRENT_LIST_DIR}/wm_fixture.h)
# The tools inside the editor window, once the window is part of the tree.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/editor/form_edit_kcp.h)
  kc_add_test(test_editor_watermark_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_watermark_window.cpp
              ${CMAKE_CURRENT_LIST_DIR}/wm_fixture.h)
endif()
