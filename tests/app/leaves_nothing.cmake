# Runs one test of a program with a temporary folder of its own and fails when the program
# leaves anything in it.
#   cmake -DPROGRAM=... -DFILTER=... -DFOLDER=... -P leaves_nothing.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${FOLDER} ${PROGRAM} --gtest_filter=${FILTER}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_filter=${FILTER} failed: ${status}")
endif()
file(GLOB left ${FOLDER}/*)
if(left)
    message(FATAL_ERROR "left in the temporary folder: ${left}")
endif()
file(REMOVE_RECURSE ${FOLDER})
