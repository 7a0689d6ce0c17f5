# The song-text builder the music tests use writes this benchmark's song.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/music/song_text_support.cpp)
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
