# The Win32 front-end: a native window, cross-built with mingw-w64. Included
# from window/CMakeLists.txt when the target is Windows.
enable_language(RC)

add_library(mwu_win32 STATIC
  win32/form1.cpp win32/form1.h win32/form1_layout.cpp
  win32/accessibility.cpp win32/accessibility.h
  win32/fonts.cpp win32/fonts.h
  win32/plot_window.cpp win32/plot_window.h
  win32/result_box.cpp win32/result_box.h
  win32/result_list.cpp win32/result_list.h
  win32/tool_tips.cpp win32/tool_tips.h
  win32/sample_box.cpp win32/sample_box.h
  win32/sample_box_accessible.cpp win32/sample_box_accessible.h win32/uia.h
  win32/wait_cursor.h
  win32/text.cpp win32/text.h
  win32/handles.h
)
target_compile_definitions(mwu_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                            _WIN32_WINNT=0x0601 WINVER=0x0601)
target_link_libraries(mwu_win32 PUBLIC mwu_form comctl32 gdi32 user32 imm32 ole32 oleacc oleaut32 uuid
                      PRIVATE mwu_warnings)

string(REPLACE "." "," version_commas "${PROJECT_VERSION},0")
configure_file(win32/mwu-calc.rc.in mwu-calc.rc @ONLY)
add_executable(mwu-calc WIN32 win32/main.cpp ${CMAKE_CURRENT_BINARY_DIR}/mwu-calc.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/mwu-calc.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/win32/mwu-calc.ico;${CMAKE_CURRENT_SOURCE_DIR}/win32/mwu-calc.manifest")
target_link_options(mwu-calc PRIVATE -municode -static)
target_link_libraries(mwu-calc PRIVATE mwu_win32 mwu_warnings)

install(TARGETS mwu-calc RUNTIME DESTINATION .)
