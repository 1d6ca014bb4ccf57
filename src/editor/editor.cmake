# The frame editor: the layered view, the history, the action document and the window.
target_sources(kc_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FloatRect.h
  ${CMAKE_CURRENT_LIST_DIR}/Bitmap32History.cpp ${CMAKE_CURRENT_LIST_DIR}/Bitmap32History.h
  ${CMAKE_CURRENT_LIST_DIR}/ActionDocument.cpp ${CMAKE_CURRENT_LIST_DIR}/ActionDocument.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorGeometry.cpp ${CMAKE_CURRENT_LIST_DIR}/EditorGeometry.h
)
target_sources(kc_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImageView.cpp ${CMAKE_CURRENT_LIST_DIR}/ImageView.h
  ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp.cpp ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp.h
  ${CMAKE_CURRENT_LIST_DIR}/form_edit_kcp_strip.cpp
)
