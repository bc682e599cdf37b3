# SPDX-License-Identifier: MIT
# gzip_page.cmake -- run after the service worker is written (cmake -P): each
# file of the page gzipped beside itself as NAME.gz, at the highest level and
# without a name or time inside, so the same build gives the same bytes.
#   -DPAGE_FOLDER=...
file(GLOB names RELATIVE "${PAGE_FOLDER}" "${PAGE_FOLDER}/*")
list(FILTER names EXCLUDE REGEX "\\.gz$")
foreach(name ${names})
  if(IS_DIRECTORY "${PAGE_FOLDER}/${name}")
    continue()
  endif()
  execute_process(COMMAND gzip -9 -n -k -f "${PAGE_FOLDER}/${name}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${PAGE_FOLDER}/${name}")
  endif()
endforeach()
