# vexlo_add_fuzzer(<name> RUNS <n> MAX_LEN <bytes> SOURCES ... [LIBRARIES ...]
#                  [WATCH_XML_PARSER] [DICT <file>])
# A libFuzzer target <name>_fuzz with AddressSanitizer and UBSan, and a bounded
# CTest run fuzz.<name> over the seeds in tests/fuzz/corpus/<name>. New inputs
# go to a scratch folder in the build tree, never into the seeds. The target
# runs from <build>/bin, beside the laid-out resources (the shipped preset).
# WATCH_XML_PARSER links it with the framework's XML parser entry points
# wrapped, so that every text they are given is checked first
# (tests/fuzz/support/XmlParserWatch.cpp); DICT gives libFuzzer a dictionary.
set(VEXLO_XML_PARSER_ENTRIES
    _ZN4juce8parseXMLERKNS_6StringE
    _ZN4juce8parseXMLERKNS_4FileE
    _ZN4juce20parseXMLIfTagMatchesERKNS_6StringENS_9StringRefE
    _ZN4juce20parseXMLIfTagMatchesERKNS_4FileENS_9StringRefE)

function(vexlo_add_fuzzer name)
    cmake_parse_arguments(FUZZ "WATCH_XML_PARSER" "RUNS;MAX_LEN;DICT" "SOURCES;LIBRARIES" ${ARGN})
    set(target ${name}_fuzz)
    add_executable(${target} ${FUZZ_SOURCES})
    target_include_directories(${target} PRIVATE ${Vexlo_SOURCE_DIR} ${Vexlo_SOURCE_DIR}/tests
        ${Vexlo_SOURCE_DIR}/tests/fuzz)
    target_link_libraries(${target} PRIVATE ${FUZZ_LIBRARIES})
    target_compile_options(${target} PRIVATE
        -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra -Wshadow)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    if(FUZZ_WATCH_XML_PARSER)
        target_sources(${target} PRIVATE ${Vexlo_SOURCE_DIR}/tests/fuzz/support/XmlParserWatch.cpp)
        foreach(entry ${VEXLO_XML_PARSER_ENTRIES})
            target_link_options(${target} PRIVATE -Wl,--wrap=${entry})
        endforeach()
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEXLO_BIN_DIR})
    add_dependencies(${target} vexlo_resources)
    add_dependencies(vexlo_fuzz_all ${target})

    set(options -runs=${FUZZ_RUNS} -max_len=${FUZZ_MAX_LEN} -seed=1)
    if(FUZZ_DICT)
        list(APPEND options -dict=${FUZZ_DICT})
    endif()
    set(work ${Vexlo_BINARY_DIR}/fuzz-work/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME fuzz.${name}
        COMMAND ${target} ${options} ${work} ${Vexlo_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
endfunction()

# The project's own code under test, in vexlo_core, carries the fuzzer's
# coverage instrumentation (without it libFuzzer searches blind) and the same
# sanitizers; JUCE, in vexlo_juce, carries neither.
target_compile_options(vexlo_core PRIVATE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
target_link_options(vexlo_core INTERFACE -fsanitize=address,undefined)
