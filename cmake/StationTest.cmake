# station_add_test(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# One Qt Test executable per tested class. Every test runs with the offscreen platform and
# knows where plc-sim is, so tests can start their own controller simulator; screenshots go to
# <build>/test-artifacts.
function(station_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test testsupport ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLC_SIM=$<TARGET_FILE:plc-sim>;STATION_ARTIFACTS=${PROJECT_BINARY_DIR}/test-artifacts")
    add_dependencies(${name} plc-sim)
endfunction()
