target_compile_definitions(bench_webmenu_host PRIVATE BRINDLEMARK_WEBMENU_PAGE="${PROJECT_SOURCE_DIR}/tests/webmenu/page")
