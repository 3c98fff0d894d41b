# Writes the UTF-8 text files INPUT (paths separated by commas), one after
# the other, into the header OUTPUT as the character array NAME, a raw
# string literal: the build embeds the page library this way, so that its
# files stay the one source that other hosts load too.
#   cmake -DINPUT=a.js,b.js -DOUTPUT=... -DNAME=... -P EmbedText.cmake
string(REPLACE "," ";" inputs "${INPUT}")
set(text "")
foreach(input IN LISTS inputs)
  file(READ "${input}" part)
  string(APPEND text "${part}")
endforeach()
set(delimiter "KORVANE_TEXT")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the literal's closing delimiter")
endif()
file(WRITE "${OUTPUT}.tmp" "// Made by the build from ${INPUT}; edit that file.\n#pragma once\n\n"
  "inline constexpr char ${NAME}[] = R\"${delimiter}(${text})${delimiter}\";\n")
# Only a changed text rewrites the header, so nothing else rebuilds.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
