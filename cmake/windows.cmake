# The Windows build: Tessarine.exe, the test programs and the test tools, all run under Wine.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
# Every Windows program that ctest starts goes through Wine, in a prefix owned by this build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh;${CMAKE_BINARY_DIR}")

add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# No section per function or datum: in a PE file the unwind entry in .pdata keeps every function
# anyway, so such sections drop nothing from the executable, and each function's own section is
# aligned to 16 bytes (about 6.7 KB of padding in Tessarine.exe).
add_compile_options(-Wall -Wextra)
# Builds of one commit from two folders give the same bytes: no folder's name reaches the code
# (__FILE__, debug paths), and the executable's header holds no link time (below).
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
# No DLL beside the executable but the system's own.
add_link_options(-static -static-libgcc -static-libstdc++)

add_library(tessarine_core STATIC ${portable_sources} ${windows_sources})
# The product's code is built for size: the executable is the download. Its start-up and its
# heartbeat round trip measure the same as with -O3 (bench/server_bench.cpp). Nothing in it asks a
# type at run time, so it carries no type information (about 12 KB of the executable: a name and a
# record for each class with virtual functions and each callable that a std::function holds);
# thrown exceptions keep theirs. The tests link this same code.
target_compile_options(tessarine_core PRIVATE -Os -fno-rtti)
target_compile_options(tessarine_assets PRIVATE -Os -fno-rtti)
target_include_directories(tessarine_core PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_compile_definitions(tessarine_core PUBLIC TESSARINE_WEB_ADDRESS="${TESSARINE_WEB_ADDRESS}"
                                                   TESSARINE_VERSION="${TESSARINE_VERSION}")
# Only Windows' known DLLs are imported statically, and only those every course needs; user32 and
# dwmapi are loaded from the system folder when a window is to be found, shell32 (and ole32 for it)
# when the default browser is to be started or Explorer told of a changed file type, advapi32 when
# the silent install reads the uninstall entry back.
target_link_libraries(tessarine_core PUBLIC tessarine_assets ws2_32 kernel32)

# The manifest carries the project version as Windows writes it, with four numbers.
configure_file("${CMAKE_SOURCE_DIR}/src/main/app.manifest.in" "${CMAKE_BINARY_DIR}/generated/app.manifest"
               @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/src/main/resources.rc.in" "${CMAKE_BINARY_DIR}/generated/resources.rc"
               @ONLY)
add_executable(Tessarine WIN32 src/main/main_win.cpp "${CMAKE_BINARY_DIR}/generated/resources.rc")
target_link_libraries(Tessarine PRIVATE tessarine_core)
target_compile_options(Tessarine PRIVATE -Os -fno-rtti)
# Without unreferenced sections and without symbols. Code stays whole: every function has an unwind
# entry in .pdata, which the linker keeps, and with it the function.
target_link_options(Tessarine PRIVATE -municode -mwindows -s -Wl,--gc-sections -Wl,--no-insert-timestamp)
set_target_properties(Tessarine PROPERTIES OUTPUT_NAME Tessarine)

# The executable with every asset and language in it stays within 700,000 bytes; the second test
# shows that the check fails a larger file.
set(executable_size_limit 700000)
add_test(NAME executable_size
         COMMAND "${CMAKE_COMMAND}" "-DFILE=$<TARGET_FILE:Tessarine>" -DLIMIT=${executable_size_limit}
                 -P "${CMAKE_SOURCE_DIR}/cmake/check_size.cmake")
add_test(NAME executable_size_refuses_a_larger_file
         COMMAND "${CMAKE_COMMAND}" "-DFILE=$<TARGET_FILE:Tessarine>" -DLIMIT=1000
                 -P "${CMAKE_SOURCE_DIR}/cmake/check_size.cmake")
set_tests_properties(executable_size_refuses_a_larger_file PROPERTIES
                     PASS_REGULAR_EXPRESSION "too large: [0-9]+ bytes, more than the limit of 1000")

include(GoogleTest)

# The Windows tests read what the test tools print with the same reader as the end-to-end tests,
# and answer the folder dialog as they do.
add_executable(win_unit_tests ${portable_tests} ${windows_tests}
                              "${CMAKE_SOURCE_DIR}/tests/support/stand_in_log.cpp"
                              "${CMAKE_SOURCE_DIR}/tests/support/folder_dialog.cpp")
target_include_directories(win_unit_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(win_unit_tests PRIVATE tessarine_core GTest::gtest GTest::gmock GTest::gtest_main
                                             shell32 user32)
# Each unit test is a test of its own, named unit.SUITE.NAME: the list comes from the program
# under Wine (--gtest_list_tests) when ctest starts. The unit tests open windows with the product's
# titles; in a prefix of their own these lie on another desktop than the end-to-end tests', whose
# window watchers would otherwise find them. They share that prefix's registry, mutexes and
# windows, so they run one at a time, as they did in one program; a start under Wine takes about
# 0.15 s once the prefix's server runs.
gtest_discover_tests(win_unit_tests TEST_PREFIX unit. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                     PROPERTIES TIMEOUT 120 ENVIRONMENT "TESSARINE_WINE_PREFIX=unit"
                                RESOURCE_LOCK prefix_unit)

# Test tools: one source file each. A file named *_dll.cpp becomes a DLL without that suffix.
file(GLOB tool_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/tools/*.cpp")
set(test_tools "")
foreach(file IN LISTS tool_sources)
    get_filename_component(name "${file}" NAME_WE)
    if(name MATCHES "^(.*)_dll$")
        set(name "${CMAKE_MATCH_1}")
        add_library(${name} SHARED "${file}")
        set_target_properties(${name} PROPERTIES PREFIX "")
        target_link_options(${name} PRIVATE -Wl,--kill-at)
    else()
        add_executable(${name} "${file}")
    endif()
    target_link_libraries(${name} PRIVATE shell32 user32)
    target_link_options(${name} PRIVATE -municode)
    list(APPEND test_tools ${name})
endforeach()
foreach(gui_tool IN ITEMS fake_msedge fake_browser)
    if(TARGET ${gui_tool})
        target_link_options(${gui_tool} PRIVATE -mwindows)
    endif()
endforeach()
if(TARGET fake_powershell)
    target_link_libraries(fake_powershell PRIVATE ole32 uuid)  # the shortcut lines
endif()

file(GLOB e2e_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp"
                                        "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
if(e2e_sources)
    add_executable(e2e_tests ${e2e_sources})
    target_include_directories(e2e_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries(e2e_tests PRIVATE tessarine_core GTest::gtest GTest::gmock GTest::gtest_main
                                            shell32 user32 ole32 uuid)
    add_dependencies(e2e_tests Tessarine ${test_tools})
    # These tests share the default prefix's registry: an install there reads the uninstall entry
    # that another test's install wrote and takes that install for an earlier one of its own, whose
    # program files it then removes. So they run one at a time.
    gtest_discover_tests(e2e_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 180 RESOURCE_LOCK prefix_default)
endif()

# Tests that change the prefix's registry or need a prefix without Edge each get a program and a
# Wine prefix of their own: tests/e2e_isolated/NAME_test.cpp becomes e2e_NAME in prefix NAME, and
# a NAME ending in _noedge has no Edge stand-in at all.
file(GLOB isolated_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e_isolated/*_test.cpp")
file(GLOB support_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
foreach(file IN LISTS isolated_sources)
    get_filename_component(name "${file}" NAME_WE)
    string(REGEX REPLACE "_test$" "" name "${name}")
    add_executable(e2e_${name} "${file}" ${support_sources})
    target_include_directories(e2e_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries(e2e_${name} PRIVATE tessarine_core GTest::gtest GTest::gmock GTest::gtest_main
                                                shell32 user32 ole32 uuid)
    add_dependencies(e2e_${name} Tessarine ${test_tools})
    # The silent install's tests include an install by the program that the signing test signs.
    set(fixtures "")
    if(name STREQUAL "silent_install")
        set(fixtures FIXTURES_REQUIRED signed_program)
    endif()
    gtest_discover_tests(e2e_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 180 ENVIRONMENT "TESSARINE_WINE_PREFIX=${name}"
                                    RESOURCE_LOCK "prefix_${name}" ${fixtures})
endforeach()

# The winget installer manifest beside the test programs, whose switches the tests run.
configure_file("${CMAKE_SOURCE_DIR}/packaging/winget/Tessarine.Tessarine.installer.yaml"
               "${CMAKE_BINARY_DIR}/winget/Tessarine.Tessarine.installer.yaml" COPYONLY)

# The release's checks. The signing step signs Tessarine.exe with a throw-away certificate and
# verifies it (leaving the signed program for the silent install's tests); a second build of the
# executable alone, from a copy of the source in another folder, must give the same bytes. That
# second tree stays in the build tree, so that a later run rebuilds only what changed.
add_test(NAME signing COMMAND bash "${CMAKE_SOURCE_DIR}/tests/release/signing_test.sh"
                              "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
set_tests_properties(signing PROPERTIES FIXTURES_SETUP signed_program TIMEOUT 120)
add_test(NAME reproducible_build
         COMMAND "${CMAKE_COMMAND}" -E env "TESSARINE_REPRODUCE_DIR=${CMAKE_BINARY_DIR}/reproduce"
                 "TESSARINE_SHARED_DIR=${TESSARINE_SHARED_DIR}"
                 bash "${CMAKE_SOURCE_DIR}/scripts/reproduce.sh" "${CMAKE_BINARY_DIR}/Tessarine.exe")
set_tests_properties(reproducible_build PROPERTIES TIMEOUT 900)

include(cmake/browser_tests.cmake OPTIONAL)

# Benchmarks: built with everything else, run on demand (cmake --build build/windows --target
# run_benchmarks), never by ctest.
include(cmake/bench.cmake OPTIONAL)
include(cmake/bench_server.cmake OPTIONAL)

# Both pages in every language, written to a folder for the page tests (tests/pages).
add_executable(render_pages "${CMAKE_SOURCE_DIR}/tests/pages/render_pages.cpp")
target_link_libraries(render_pages PRIVATE tessarine_core)
target_link_options(render_pages PRIVATE -municode)
