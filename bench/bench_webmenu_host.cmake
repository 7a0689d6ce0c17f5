target_compile_definitions(bench_webmenu_host PRIVATE BRINDLEMARK_WEBMENU_PAGE="${PROJECT_SOURCE_DIR}/tests/webmenu/page")
# The WebKitGTK host's own code (in the program a module of its own, here linked in).
target_link_libraries(bench_webmenu_host PRIVATE webmenu_page_engine webmenu)
# The menu page as the build copies it into the package.
target_compile_definitions(bench_webmenu_host PRIVATE BRINDLEMARK_MENU_PAGE="${BRINDLEMARK_PACKAGE_DIR}/data/WebMenu")
