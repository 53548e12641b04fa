# Fails when DOC differs from what `TOOL classes --markdown` prints, and
# touches STAMP otherwise. Run with cmake -DTOOL=... -DDOC=... -DSTAMP=... -P.
execute_process(COMMAND ${TOOL} classes --markdown
                OUTPUT_VARIABLE generated RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} classes --markdown failed (${status})")
endif()
file(READ ${DOC} checked_in)
if(NOT generated STREQUAL checked_in)
    message(FATAL_ERROR "docs/classes.md is out of date with the stored classes' field lists: "
                        "run `make classes-doc` and commit the result")
endif()
file(TOUCH ${STAMP})
