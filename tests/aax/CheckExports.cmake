# Fails unless the module's dynamic symbol table defines exactly the seven entry points.
# Called with -DNM=<nm> -DMODULE=<path to the module>.

execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)

if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported "")

foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" symbol "${line}")
    list(APPEND exported "${symbol}")
endforeach()

list(SORT exported)
set(expected ACFCanUnloadNow ACFGetClassFactory ACFGetSDKVersion ACFRegisterComponent ACFRegisterPlugin
    ACFShutdown ACFStartup)

if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "The module exports:\n  ${exported}\ninstead of:\n  ${expected}")
endif()

message(STATUS "The module exports exactly: ${exported}")
