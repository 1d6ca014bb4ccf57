# Text and image watermarks, their replay on every frame, and the "Save" prompt.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Watermark.cpp ${CMAKE_CURRENT_LIST_DIR}/Watermark.h
  ${CMAKE_CURRENT_LIST_DIR}/BatchReplay.cpp ${CMAKE_CURRENT_LIST_DIR}/BatchReplay.h
)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/watermark_panels.cpp ${CMAKE_CURRENT_LIST_DIR}/watermark_panels.h
  ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp_changed.cpp ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp_changed.h
)
# The tools inside the editor window, once the window is part of the tree.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp.h)
  target_sources(kc_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp_wm.cpp ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp_wm.h
  )
endif()
