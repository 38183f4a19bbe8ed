# Writes a man page from a program's own --help and --version, so the two cannot drift apart.
#   cmake -DPROGRAM=path -DNAME=name -DSUMMARY="one line" -DDATE=YYYY-MM-DD -DOUTPUT=page.1
#         [-DEXTRA=sections.roff] -P help_to_man.cmake
# The first help line "Usage: NAME ..." becomes the synopsis; the rest is kept as printed,
# since its columns are laid out by hand. EXTRA holds sections written in roff that no option
# tells (the files a program uses, the environment it heeds); they follow the description.

foreach(var PROGRAM NAME SUMMARY DATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "help_to_man.cmake: ${var} is not set")
  endif()
endforeach()

function(run_program option out_var)
  execute_process(COMMAND ${PROGRAM} ${option} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${option} failed: ${rc}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Backslashes first, then dashes as minus signs (so options copied from the page work), and
# a zero-width guard before a line that would read as a roff request.
function(roff_escape text out_var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

run_program(--help help)
run_program(--version version)
string(STRIP "${version}" version)
# The first line names the release, which the page header carries; any further lines (the
# libraries it runs on) stay in the VERSION section.
string(REGEX REPLACE "\n.*" "" release "${version}")
set(extra "")
if(DEFINED EXTRA AND NOT EXTRA STREQUAL "")
  file(READ "${EXTRA}" extra)
endif()

string(REGEX MATCH "^[Uu]sage: *([^\n]*)\n?" usage_line "${help}")
if(NOT usage_line)
  message(FATAL_ERROR "${PROGRAM} --help does not start with a usage line")
endif()
set(synopsis "${CMAKE_MATCH_1}")
string(LENGTH "${usage_line}" skip)
string(SUBSTRING "${help}" ${skip} -1 body)
string(REGEX REPLACE "^\n+" "" body "${body}")
string(REGEX REPLACE "\n+$" "" body "${body}")

string(TOUPPER "${NAME}" title)
roff_escape("${NAME}" name_roff)
roff_escape("${SUMMARY}" summary_roff)
roff_escape("${synopsis}" synopsis_roff)
roff_escape("${body}" body_roff)
roff_escape("${version}" version_roff)
roff_escape("${release}" release_roff)

file(WRITE "${OUTPUT}"
".TH ${title} 1 \"${DATE}\" \"${release_roff}\" \"User Commands\"
.SH NAME
${name_roff} \\- ${summary_roff}
.SH SYNOPSIS
.nf
${synopsis_roff}
.fi
.SH DESCRIPTION
.nf
${body_roff}
.fi
${extra}.SH VERSION
.nf
${version_roff}
.fi
")
