# The headless verifier's benchmark runs the real program on the kept recordings.
target_compile_definitions(bench_replay_headless PRIVATE
    BRINDLEMARK_PROGRAM="$<TARGET_FILE:brindlemark>" BRINDLEMARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_replay_headless brindlemark)
