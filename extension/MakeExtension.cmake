# Makes the extension's folder for one browser (cmake -P): the common
# manifest with the browser's own keys over it, the scripts, the page
# library (the same files the Qt page layer embeds, made one), the help page, the
# product's icon at the sizes the browsers ask for, and the popup, which is
# the bar page with the script that binds its buttons.
#   -DSOURCE=<extension/> -DBROWSER=<chromium|firefox> -DOUTPUT=<folder>
#   -DPAGE_LIBRARY=<common-fields.js>,<page-library.js> -DBAR_PAGE=<dororeraz.html>
#   -DHELP_PAGE=<helpeng.html> -DICONS=<data/icons/>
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

# The browser's keys over the common ones; an object in both is merged key
# by key, so the browser's "action" adds to the common one.
function(merge_json base over out)
  string(JSON count LENGTH "${over}")
  if(count EQUAL 0)
    set(${out} "${base}" PARENT_SCOPE)
    return()
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON key MEMBER "${over}" ${index})
    string(JSON type TYPE "${over}" ${key})
    string(JSON value GET "${over}" ${key})
    string(JSON base_type ERROR_VARIABLE missing TYPE "${base}" ${key})
    if(type STREQUAL "OBJECT" AND NOT missing AND base_type STREQUAL "OBJECT")
      string(JSON base_value GET "${base}" ${key})
      merge_json("${base_value}" "${value}" value)
    elseif(type STREQUAL "STRING")
      set(value "\"${value}\"")
    endif()
    string(JSON base SET "${base}" ${key} "${value}")
  endforeach()
  set(${out} "${base}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/manifest.json manifest)
string(REPLACE "@KORVANE_VERSION@" "${manifest_version}" manifest "${manifest}")
file(READ ${SOURCE}/${BROWSER}.json own)
merge_json("${manifest}" "${own}" manifest)
file(WRITE ${OUTPUT}/manifest.json "${manifest}\n")

foreach(script background.js content.js external.js)
  configure_file(${SOURCE}/${script} ${OUTPUT}/${script} COPYONLY)
endforeach()
string(REPLACE "," ";" library_files "${PAGE_LIBRARY}")
set(library "")
foreach(library_file IN LISTS library_files)
  file(READ ${library_file} part)
  string(APPEND library "${part}")
endforeach()
file(WRITE ${OUTPUT}/page-library.js "${library}")
configure_file(${HELP_PAGE} ${OUTPUT}/helpeng.html COPYONLY)
foreach(size 16 32 48 128)
  configure_file(${ICONS}/korvane-${size}.png ${OUTPUT}/icons/${size}.png COPYONLY)
endforeach()

file(READ ${BAR_PAGE} page)
string(FIND "${page}" "</body>" end)
if(end LESS 0)
  message(FATAL_ERROR "The bar page has no </body>.")
endif()
string(REPLACE "</body>" "<script src=\"external.js\"></script>\n</body>" page "${page}")
file(WRITE ${OUTPUT}/popup.html "${page}")
