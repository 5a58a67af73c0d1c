# cmake -DSOURCE=DIR -DBINARY=DIR -DCLANG=PATH -DCLANGXX=PATH -DLINKER=PATH -P BuildWithClang.cmake
# Configures SOURCE with clang into BINARY, builds qelv_core and qelv_music_tests, runs the tests.
# The linker is the outer build's, so that the clang build uses nothing else of the machine.
if(NOT CLANG OR NOT CLANGXX OR NOT EXISTS "${CLANGXX}")
    message("clang is not installed: the clang build of the core is skipped")
    return()
endif()

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "clang build: ${what} failed (${status})")
    endif()
endfunction()

run("configure" ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_C_COMPILER=${CLANG}
    -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_LINKER=${LINKER} -DCMAKE_BUILD_TYPE=Debug -DQELV_BUILD_BENCH=OFF)
run("build" ${CMAKE_COMMAND} --build ${BINARY} --target qelv_core qelv_music_tests -j 2)
run("the music tests" ${BINARY}/tests/music/qelv_music_tests --gtest_brief=1)
