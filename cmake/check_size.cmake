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
    message(FATAL_ERROR "${FILE} is ${size} bytes, more than its limit of ${LIMIT}")
endif()
message(STATUS "${FILE} is ${size} bytes, within its limit of ${LIMIT}")
