# Page tests: Debian's Chromium, driven by Playwright from Node's test runner, against the setup
# and uninstall pages that this build's Tessarine.exe serves under Wine. Each
# tests/browser/NAME.test.mjs becomes the ctest test browser_NAME. The npm packages come from
# scripts/install-deps.sh (npm ci in tests/browser).

find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
    message(STATUS "Node.js not found: the browser tests are left out")
    return()
endif()

file(GLOB browser_test_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/browser/*.test.mjs")
foreach(file IN LISTS browser_test_files)
    get_filename_component(name "${file}" NAME)
    string(REGEX REPLACE "\\.test\\.mjs$" "" name "${name}")
    add_test(NAME browser_${name}
             COMMAND "${NODE_EXECUTABLE}" --test "${file}"
             WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/browser")
    # The tests time the page's timers (heartbeat, the close after an install), so they run one at
    # a time and each holds two of ctest's slots: a browser and a Wine session at once.
    set_tests_properties(browser_${name} PROPERTIES
                         ENVIRONMENT "TESSARINE_BUILD_DIR=${CMAKE_BINARY_DIR}"
                         TIMEOUT 120
                         PROCESSORS 2
                         RESOURCE_LOCK browser_tests
                         LABELS browser)
endforeach()
# Every language, state and theme of both pages takes a while.
if(TEST browser_appearance)
    set_tests_properties(browser_appearance PROPERTIES TIMEOUT 240)
endif()
# A session of its own for each language and plural case, one after another.
if(TEST browser_languages)
    set_tests_properties(browser_languages PROPERTIES TIMEOUT 300)
endif()
# The scenarios walk a whole machine through install, uninstall and reinstall, and may have to make
# their Wine prefix first.
if(TEST browser_scenarios)
    set_tests_properties(browser_scenarios PROPERTIES TIMEOUT 300)
endif()
# A minimised window's page is throttled only after a minute, and then wakes once a minute.
if(TEST browser_background)
    set_tests_properties(browser_background PROPERTIES TIMEOUT 300)
endif()
