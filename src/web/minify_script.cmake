# SPDX-License-Identifier: MIT
# minify_script.cmake -- run after the service worker is written (cmake -P):
# the script made small in place by esbuild, when the build has it.
#   -DSCRIPT=.../service-worker.js -DESBUILD=/usr/bin/esbuild (or nothing)
if(ESBUILD)
  execute_process(COMMAND "${ESBUILD}" "${SCRIPT}" --minify --log-level=warning --allow-overwrite
                          "--outfile=${SCRIPT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "esbuild could not make ${SCRIPT} small")
  endif()
endif()
