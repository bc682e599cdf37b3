# SPDX-License-Identifier: MIT
# gzip_page.cmake -- run after the service worker is written (cmake -P): each
# file of the page gzipped beside itself as NAME.gz, without a name or time
# inside, so the same build gives the same bytes: by zopfli where the build
# has it (a twentieth smaller than gzip's best, for the same browsers), else
# by gzip -9.
#   -DPAGE_FOLDER=... [-DZOPFLI=/usr/bin/zopfli]
file(GLOB names RELATIVE "${PAGE_FOLDER}" "${PAGE_FOLDER}/*")
list(FILTER names EXCLUDE REGEX "\\.gz$")
foreach(name ${names})
  if(IS_DIRECTORY "${PAGE_FOLDER}/${name}")
    continue()
  endif()
  if(ZOPFLI)
    execute_process(COMMAND "${ZOPFLI}" --gzip --i15 "${PAGE_FOLDER}/${name}" RESULT_VARIABLE status)
  else()
    execute_process(COMMAND gzip -9 -n -k -f "${PAGE_FOLDER}/${name}" RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not compress ${PAGE_FOLDER}/${name}")
  endif()
endforeach()
