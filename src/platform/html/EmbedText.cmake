# Writes the text file INPUT into the header OUTPUT as the character array
# NAME, a raw string literal: the build embeds the page library this way, so
# that the file itself stays the one source that other hosts load too.
#   cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedText.cmake
file(READ "${INPUT}" text)
set(delimiter "KORVANE_TEXT")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the literal's closing delimiter")
endif()
string(REGEX MATCH "[^\t\n\r -~]" foreign "${text}")
if(foreign)
  message(FATAL_ERROR "${INPUT} must be ASCII: it is read as Latin-1")
endif()
file(WRITE "${OUTPUT}.tmp" "// Made by the build from ${INPUT}; edit that file.\n#pragma once\n\n"
  "inline constexpr char ${NAME}[] = R\"${delimiter}(${text})${delimiter}\";\n")
# Only a changed text rewrites the header, so nothing else rebuilds.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
