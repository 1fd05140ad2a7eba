# Writes the manual page of one program from its --help and --version with
# help2man, gzipped as Debian keeps them. Run with cmake -P and:
#   HELP2MAN  the help2man program
#   PROGRAM   the built program
#   NAME      the one-line description of the NAME section
#   OUTPUT    the page to write, ending in .1.gz
#   COMMANDS  (optional) commands whose own --help goes into a COMMANDS section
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
# Each page points to the other two.
set(see_also "")
foreach(other tarvek tarvek-gui tarvek-plot)
    get_filename_component(program_name "${PROGRAM}" NAME)
    if(NOT other STREQUAL program_name)
        list(APPEND see_also "\\fB${other}\\fR(1)")
    endif()
endforeach()
list(JOIN see_also ", " see_also)
string(APPEND include_text "[SEE ALSO]\n${see_also}\n")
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
