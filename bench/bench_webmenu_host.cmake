target_compile_definitions(bench_webmenu_host PRIVATE BRINDLEMARK_WEBMENU_PAGE="${PROJECT_SOURCE_DIR}/tests/webmenu/page")
# The WebKitGTK host's own code (in the program a module of its own, here linked in).
target_link_libraries(bench_webmenu_host PRIVATE webmenu_page_engine webmenu)
