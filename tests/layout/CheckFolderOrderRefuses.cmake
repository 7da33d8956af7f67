# Runs the folder-order check on a small tree that breaks each rule once and holds each
# allowed include once; the check must fail and name exactly the broken ones.
set(fixture ${CMAKE_CURRENT_LIST_DIR}/fixture)
execute_process(
    COMMAND ${CMAKE_COMMAND} -DQUORBIT_SOURCE_DIR=${fixture} -P ${QUORBIT_CHECKER}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with includes against the order:\n${output}")
endif()

set(expected
    "src/core/low/up.cpp: includes \"core/high/high.h\", but core/low sits below core/high"
    "src/core/low/togui.cpp: includes \"gui/base/base.h\" (core never includes gui)"
    "src/core/high/climb.h: includes \"../low/low.h\""
    "src/gui/base/up.cpp: includes \"gui/feature/feature.h\", but gui/base sits below gui/feature"
    "src/core/stray: folder has no place in the core order")
foreach(text IN LISTS expected)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not report: ${text}\nIt said:\n${output}")
    endif()
endforeach()
foreach(allowed "src/core/high/high.h" "src/gui/feature/feature.h" "\"low.h\"")
    string(FIND "${output}" "${allowed}:" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check refused an allowed include of ${allowed}:\n${output}")
    endif()
endforeach()
message(STATUS "the check refuses each broken include and only those")
