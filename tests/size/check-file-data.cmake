# Checks that each program keeps little writable data in its file: the sections that are loaded,
# hold contents and may be written (.data, .got, .init_array, .idata and the like; not .data.rel.ro,
# which the loader only relocates before making it read-only) add up to at most LIMIT bytes. A
# static record whose members default to anything but zero is stored whole in .data, zeros and all,
# instead of taking room only when the program runs (.bss); this finds it.
# Use: cmake -DOBJDUMP=<objdump> -DLIMIT=<bytes> "-DPROGRAMS=<file>;<file>..." -P check-file-data.cmake
set(failed "")
foreach(program ${PROGRAMS})
    execute_process(COMMAND ${OBJDUMP} -h ${program} OUTPUT_VARIABLE dump ERROR_VARIABLE error
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -h ${program} failed: ${error}")
    endif()
    # Each section is two lines: "  N NAME SIZE VMA LMA OFFSET ALIGN" and its flags.
    string(REGEX MATCHALL " *[0-9]+ [^ \n]+ +[0-9a-f]+ [^\n]*\n[^\n]*" sections "${dump}")
    set(total 0)
    set(parts "")
    foreach(section ${sections})
        if(NOT section MATCHES "LOAD" OR NOT section MATCHES "CONTENTS" OR section MATCHES "READONLY|CODE|\\.rel\\.ro")
            continue()
        endif()
        string(REGEX MATCH "^ *[0-9]+ ([^ ]+) +([0-9a-f]+)" head "${section}")
        math(EXPR bytes "0x${CMAKE_MATCH_2}")
        math(EXPR total "${total} + ${bytes}")
        if(bytes GREATER 1024)
            list(APPEND parts "${CMAKE_MATCH_1} ${bytes}")
        endif()
    endforeach()
    get_filename_component(name ${program} NAME)
    if(total GREATER LIMIT)
        list(JOIN parts ", " parts)
        list(APPEND failed "${name}: ${total} bytes of writable data in the file (${parts})")
    else()
        message(STATUS "${name}: ${total} bytes of writable data in the file")
    endif()
endforeach()
if(failed)
    list(JOIN failed "\n  " failed)
    message(FATAL_ERROR "more writable data stored in the file than ${LIMIT} bytes:\n  ${failed}\n"
                        "(a static record whose members default to anything but zero is stored whole)")
endif()
