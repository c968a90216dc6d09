# Fails when a product source breaks one of the rules that a compiler does not check:
#   CHECK=filesystem       no product source uses std::filesystem (or includes <filesystem>):
#                          every file operation goes through host::Files. The native build's
#                          stand-ins for the system (*_posix.cpp) are not product code.
#   CHECK=system_defaults  no default argument or default member names the system's
#                          implementation of a part of the machine (system_files(),
#                          running_program(), system_integration(), SystemMachine...): a course is
#                          given the machine, and a test that forgets an argument must not reach
#                          the real disk, registry or shell.
#   CHECK=formatter        no product source calls the printf family or std::to_wstring (which
#                          formats through vswprintf in this standard library): either links the C
#                          library's formatter, about 30 KB, into the executable, which has a size
#                          limit. decimal_digits and hex_digits (base/text.h) write numbers.
#   cmake -DSOURCE_DIR=/path/to/checkout -DCHECK=filesystem -P cmake/check_sources.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCE_DIR OR NOT DEFINED CHECK)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<checkout> -DCHECK=<rule> -P check_sources.cmake")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/assets/*.h" "${SOURCE_DIR}/assets/*.cpp")
set(violations "")
set(checked 0)
set(space "[ \t\r\n]*")
foreach(source IN LISTS sources)
    if(source MATCHES "_test\\.cpp$")
        continue()
    endif()
    if((CHECK STREQUAL "filesystem" OR CHECK STREQUAL "formatter") AND source MATCHES "_posix\\.cpp$")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(READ "${SOURCE_DIR}/${source}" text)
    # Comments say what they like.
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    if(CHECK STREQUAL "filesystem")
        string(REGEX MATCH "std::filesystem|#[ \t]*include[ \t]*<filesystem>" found "${text}")
    elseif(CHECK STREQUAL "system_defaults")
        # `= system_files()` (or another of the system's parts) ending a parameter (, or )) or,
        # in a header, a default member (;).
        set(system_part
            "(tessarine::)?(host::)?(system_[a-z_]+|running_program|system_integration|System[A-Za-z]*)${space}[({]${space}[)}]")
        if(source MATCHES "\\.h$")
            set(ending "[,);]")
        else()
            set(ending "[,)]")
        endif()
        string(REGEX MATCH "=${space}${system_part}${space}${ending}" found "${text}")
    elseif(CHECK STREQUAL "formatter")
        string(REGEX MATCH "(std::)?([a-z_]*printf|to_wstring)${space}\\(" found "${text}")
    else()
        message(FATAL_ERROR "no such check: ${CHECK}")
    endif()
    if(found)
        string(REGEX REPLACE "[\r\n]+" " " found "${found}")
        string(REPLACE ";" "" found "${found}")
        list(APPEND violations "${source}: ${found}")
    endif()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Sources against the rule '${CHECK}':\n  ${text}")
endif()
message(STATUS "The ${checked} product sources follow the rule '${CHECK}'.")
