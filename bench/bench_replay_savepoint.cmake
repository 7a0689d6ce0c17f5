# The save point benchmark records on the game tests' text world, under the application
# tests' headless test application, with the replay tests' helpers.
target_sources(bench_replay_savepoint PRIVATE ${PROJECT_SOURCE_DIR}/tests/game/text_world_support.cpp
                                           ${PROJECT_SOURCE_DIR}/tests/app/app_test_support.cpp)
target_include_directories(bench_replay_savepoint PRIVATE ${PROJECT_SOURCE_DIR}/tests)
