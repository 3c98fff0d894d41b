# Makes the extension's folder for one browser (cmake -P): the common
# manifest with the browser's own keys over it, the scripts, the page
# library (the same file the Qt page layer embeds), the help page, and the
# popup, which is the bar page with the script that binds its buttons.
#   -DSOURCE=<extension/> -DBROWSER=<chromium|firefox> -DOUTPUT=<folder>
#   -DPAGE_LIBRARY=<page-library.js> -DBAR_PAGE=<dororeraz.html>
#   -DHELP_PAGE=<helpeng.html>
#   -DVERSION=<major.minor>
file(MAKE_DIRECTORY ${OUTPUT})

# Browsers take versions as numbers without leading zeros: 1.06 is 1.6.
string(REPLACE "." ";" parts "${VERSION}")
set(numbers)
foreach(part IN LISTS parts)
  math(EXPR number "${part}")
  list(APPEND numbers ${number})
endforeach()
list(JOIN numbers "." manifest_version)

file(READ ${SOURCE}/manifest.json manifest)
string(REPLACE "@KORVANE_VERSION@" "${manifest_version}" manifest "${manifest}")
file(READ ${SOURCE}/${BROWSER}.json own)
string(JSON count LENGTH "${own}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON key MEMBER "${own}" ${index})
  string(JSON type TYPE "${own}" ${key})
  string(JSON value GET "${own}" ${key})
  if(type STREQUAL "STRING")
    set(value "\"${value}\"")
  endif()
  string(JSON manifest SET "${manifest}" ${key} "${value}")
endforeach()
file(WRITE ${OUTPUT}/manifest.json "${manifest}\n")

foreach(script background.js content.js external.js)
  configure_file(${SOURCE}/${script} ${OUTPUT}/${script} COPYONLY)
endforeach()
configure_file(${PAGE_LIBRARY} ${OUTPUT}/page-library.js COPYONLY)
configure_file(${HELP_PAGE} ${OUTPUT}/helpeng.html COPYONLY)

file(READ ${BAR_PAGE} page)
string(FIND "${page}" "</body>" end)
if(end LESS 0)
  message(FATAL_ERROR "The bar page has no </body>.")
endif()
string(REPLACE "</body>" "<script src=\"external.js\"></script>\n</body>" page "${page}")
file(WRITE ${OUTPUT}/popup.html "${page}")
