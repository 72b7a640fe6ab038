# The browser front-end: the shared window code and the engine compiled to
# WebAssembly by emscripten, and the page that drives them.
add_executable(mwu-calc-web web/bindings.cpp)
target_link_libraries(mwu-calc-web PRIVATE mwu_form mwu_warnings)
set_target_properties(mwu-calc-web PROPERTIES OUTPUT_NAME mwu-calc SUFFIX .js
                                              RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
# Exceptions on (out of memory is caught as bad_alloc); memory grows, up to
# the 4 GB a 32-bit module addresses; no file system; the page and its
# worker load the module as a function of their own.
target_link_options(mwu-calc-web PRIVATE --bind -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=4GB -sFILESYSTEM=0 -sMODULARIZE=1 -sEXPORT_NAME=MwuCalc
  -sENVIRONMENT=web,worker -sDYNAMIC_EXECUTION=0)

# The page's own files beside the module.
set(web_files index.html page.css page.js tall_scroll.js sample_box.js result_list.js worker.js)
foreach(file IN LISTS web_files)
  configure_file(web/${file} ${CMAKE_BINARY_DIR}/site/${file} COPYONLY)
endforeach()

# The stand-ins for what the C++ library lacks, checked against the native
# library's answers; `make test-web` runs it with node.
add_executable(compat_check ${PROJECT_SOURCE_DIR}/tests/web/compat_check.cpp)
target_link_libraries(compat_check PRIVATE mwu_warnings)
target_link_options(compat_check PRIVATE -fwasm-exceptions -sENVIRONMENT=node -sSINGLE_FILE=1)
