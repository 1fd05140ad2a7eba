# Writes the manual page of one program from its --help and --version with
# help2man, gzipped as Debian keeps them. Run with cmake -P and:
#   HELP2MAN  the help2man program
#   PROGRAM   the built program
#   NAME      the one-line description of the NAME section
#   OUTPUT    the page to write, ending in .1.gz
#   COMMANDS  (optional) commands whose own --help goes into a COMMANDS section
#   EXTRA     (optional) a help2man include file with more sections (EXAMPLES, SEE ALSO)
cmake_minimum_required(VERSION 3.25)

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
set(include_file "${page}.include")

# The help of each command, verbatim in roff.
set(include_text "")
if(COMMANDS)
    get_filename_component(program_name "${PROGRAM}" NAME)
    string(APPEND include_text "[COMMANDS]\n")
    foreach(command IN LISTS COMMANDS)
        execute_process(COMMAND "${PROGRAM}" ${command} --help
                        OUTPUT_VARIABLE help RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${PROGRAM} ${command} --help failed: ${status}")
        endif()
        string(REPLACE "\\" "\\e" help "${help}")
        string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
        string(APPEND include_text ".SS \"${program_name} ${command}\"\n.nf\n${help}.fi\n")
    endforeach()
endif()
# The examples and the pointers to the other pages and to the guides, kept by
# hand in cmake/man/<program>.h2m.
if(EXTRA)
    file(READ "${EXTRA}" extra_text)
    string(APPEND include_text "${extra_text}")
endif()
file(WRITE "${include_file}" "${include_text}")

execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
            "${HELP2MAN}" --no-info --section 1 --name "${NAME}" --include "${include_file}"
            --output "${page}" "${PROGRAM}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${status}")
endif()
file(REMOVE "${OUTPUT}")
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${page}")
endif()
file(REMOVE "${include_file}")
