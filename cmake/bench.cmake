# The benchmarks: Windows programs that are built with everything else but never run by ctest.
# Run them under Wine, in a prefix of their own, with
#   cmake --build BUILD --target run_benchmarks
# The output shows when the run is over. The target is not in the terminal pool on purpose: there
# ninja hands the command a pipe beyond the standard ones, which an Xvfb started by wine-run.sh
# would inherit and hold open, so the build would wait for Xvfb to end.
if(NOT WIN32)
    return()
endif()

add_executable(scan_bench "${CMAKE_SOURCE_DIR}/bench/scan_bench.cpp"
                          "${CMAKE_SOURCE_DIR}/tests/support/harness.cpp"
                          "${CMAKE_SOURCE_DIR}/tests/support/stand_in_log.cpp")
target_include_directories(scan_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(scan_bench PRIVATE tessarine_core)
target_link_options(scan_bench PRIVATE -municode)
# The install half drives the real program with the PowerShell stand-in in the prefix.
add_dependencies(scan_bench Tessarine ${test_tools})

add_custom_target(run_benchmarks
    COMMAND "${CMAKE_COMMAND}" -E env TESSARINE_WINE_PREFIX=bench
            "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh" "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:scan_bench>"
    DEPENDS scan_bench
    VERBATIM)

# The wipe and the fresh start's archiving over a large boards folder, against bare loops:
#   cmake --build BUILD --target run_data_safety_bench
# Under Wine it makes and removes some two million files, which took 13 minutes on a 15-core
# machine shared with other builds.
add_executable(data_safety_bench "${CMAKE_SOURCE_DIR}/bench/data_safety_bench.cpp")
target_include_directories(data_safety_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(data_safety_bench PRIVATE tessarine_core)
target_link_options(data_safety_bench PRIVATE -municode)

add_custom_target(run_data_safety_bench
    COMMAND "${CMAKE_COMMAND}" -E env TESSARINE_WINE_PREFIX=bench
            "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh" "${CMAKE_BINARY_DIR}"
            "$<TARGET_FILE:data_safety_bench>"
    DEPENDS data_safety_bench
    VERBATIM)
add_dependencies(run_benchmarks run_data_safety_bench)

# The self-removal after an uninstall, by the copy against the delayed command:
#   cmake --build BUILD --target run_removal_bench
add_executable(removal_bench "${CMAKE_SOURCE_DIR}/bench/removal_bench.cpp"
                             "${CMAKE_SOURCE_DIR}/tests/support/harness.cpp"
                             "${CMAKE_SOURCE_DIR}/tests/support/uninstall_fixture.cpp"
                             "${CMAKE_SOURCE_DIR}/tests/support/stand_in_log.cpp")
target_include_directories(removal_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(removal_bench PRIVATE tessarine_core shell32 user32 ole32 uuid)
target_link_options(removal_bench PRIVATE -municode)
add_dependencies(removal_bench Tessarine ${test_tools})

add_custom_target(run_removal_bench
    COMMAND "${CMAKE_COMMAND}" -E env TESSARINE_WINE_PREFIX=bench
            "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh" "${CMAKE_BINARY_DIR}"
            "$<TARGET_FILE:removal_bench>"
    DEPENDS removal_bench
    VERBATIM)
add_dependencies(run_benchmarks run_removal_bench)
