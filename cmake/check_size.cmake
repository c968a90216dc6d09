# Fails when a file is larger than a limit: the test command keeps the executable, the download,
# within its size.
#   cmake -DFILE=Tessarine.exe -DLIMIT=700000 -P cmake/check_size.cmake
foreach(variable FILE LIMIT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "usage: cmake -DFILE=<file> -DLIMIT=<bytes> -P check_size.cmake")
    endif()
endforeach()
if(NOT EXISTS "${FILE}")
    message(FATAL_ERROR "${FILE} is not there")
endif()
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
    # The words that the test of this check looks for come first: CMake wraps a long message.
    message(FATAL_ERROR "too large: ${size} bytes, more than the limit of ${LIMIT}: ${FILE}")
endif()
message(STATUS "${FILE} is ${size} bytes, within its limit of ${LIMIT}")
