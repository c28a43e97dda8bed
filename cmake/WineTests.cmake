# The tests of a Windows build run under Wine (CMAKE_CROSSCOMPILING_EMULATOR)
# in a prefix of the build's own. Every test needs the fixture Wine, which
# starts the prefix's wineserver before the tests and ends it after them.
find_program(QUENBROOK_WINE wine REQUIRED)
find_program(QUENBROOK_WINESERVER wineserver REQUIRED)
find_program(QUENBROOK_FLOCK flock REQUIRED)
set(QUENBROOK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine/run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine/run)

add_test(NAME wine_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
add_test(NAME wine_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP Wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP Wine)
set(QUENBROOK_TEST_PROPERTIES FIXTURES_REQUIRED Wine)
