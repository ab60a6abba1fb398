# cmake/changelog.cmake against small changelogs of its form and out of it:
#   cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch folder> -P changelog_test.cmake
# A conversion that must fail ends its cmake with an error, so each case runs
# in a cmake of its own (the same script, given CASE_INPUT).
if(DEFINED CASE_INPUT)
    include(${SOURCE_DIR}/cmake/changelog.cmake)
    if(CASE_VERSION)
        labirint_changelog_date(${CASE_INPUT} ${CASE_VERSION} date)
        file(WRITE ${CASE_OUTPUT} "${date}")
    else()
        labirint_debian_changelog(${CASE_INPUT} pkg "A Person <a@example.org>" text)
        file(WRITE ${CASE_OUTPUT} "${text}")
    endif()
    return()
endif()

set(failures 0)
# Runs one case: MARKDOWN converted (or its date for VERSION, when given)
# must give EXPECTED, or fail with a message holding ERROR.
function(check name markdown version expected error)
    file(WRITE ${WORK_DIR}/${name}.md "${markdown}")
    file(REMOVE ${WORK_DIR}/${name}.out)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
                            -DCASE_INPUT=${WORK_DIR}/${name}.md -DCASE_OUTPUT=${WORK_DIR}/${name}.out
                            -DCASE_VERSION=${version} -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE status ERROR_VARIABLE messages OUTPUT_QUIET)
    # CMake wraps a long message: compare words, not lines.
    string(REGEX REPLACE "[ \n]+" " " messages "${messages}")
    set(problem "")
    if(error)
        string(FIND "${messages}" "${error}" at)
        if(status EQUAL 0)
            set(problem "converted, where it should have failed with \"${error}\"")
        elseif(at EQUAL -1)
            set(problem "failed, but not with \"${error}\":\n${messages}")
        endif()
    elseif(NOT status EQUAL 0)
        set(problem "failed:\n${messages}")
    else()
        file(READ ${WORK_DIR}/${name}.out got)
        if(NOT got STREQUAL expected)
            set(problem "gave\n${got}\ninstead of\n${expected}")
        endif()
    endif()
    if(problem)
        message("FAILED ${name}: ${problem}")
        math(EXPR failures "${failures} + 1")
        set(failures ${failures} PARENT_SCOPE)
    else()
        message("ok ${name}")
    endif()
endfunction()

set(two_versions [=[# Changelog

Prose about the file, with a [link] and `## [0.0.1] - 2000-01-01` inline.

## [1.10.0] - 2024-02-29

### Fixed

- A fix; with a semicolon, an unmatched [ bracket, and `code`,
  continued on a second line.

### Added
- One more.

## [1.9.0] - 2023-12-31

- The first.
]=])

check(TwoVersionsNewestFirst "${two_versions}" "" [=[pkg (1.10.0) unstable; urgency=medium

  * A fix; with a semicolon, an unmatched [ bracket, and code,
    continued on a second line.
  * One more.

 -- A Person <a@example.org>  Thu, 29 Feb 2024 00:00:00 +0000

pkg (1.9.0) unstable; urgency=medium

  * The first.

 -- A Person <a@example.org>  Sun, 31 Dec 2023 00:00:00 +0000
]=] "")
check(DateOfTheNewestVersion "${two_versions}" 1.10.0 "2024-02-29" "")
check(DateOfAVersionThatIsNotTheNewest "${two_versions}" 1.9.0 "" "the newest section is 1.10.0")
check(DateOfAMissingVersion "# Changelog\n\nNothing yet.\n" 1.0.0 "" "no section")
check(OldestFirst "## [1.0.0] - 2024-01-01\n\n- a\n\n## [1.1.0] - 2024-02-01\n\n- b\n" "" ""
      "1.1.0 stands below 1.0.0")
check(NoSections "# Changelog\n\n- an item of no version\n" "" "" "no section")
check(AHeadingOfNoVersion "## [1.0.0] - 2024-01-01\n\n- a\n\n## Unreleased\n\n- b\n" "" ""
      "a heading that opens no version: ## Unreleased")
check(AnUndatedVersion "## [1.1.0]\n\n- b\n\n## [1.0.0] - 2024-01-01\n\n- a\n" "" ""
      "a heading that opens no version: ## [1.1.0]")

if(failures)
    message(FATAL_ERROR "${failures} failed")
endif()
message("all passed")
