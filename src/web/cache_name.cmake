# SPDX-License-Identifier: MIT
# cache_name.cmake -- run after the page is built (cmake -P): writes the
# page's service worker with the list of its files, each with the start of its SHA-256,
# and a cache name made of the version and a hash of every file, so each
# build's files are cached apart from any other's.
#   -DPAGE_FOLDER=... -DTEMPLATE=.../service-worker.js.in -DVERSION=1.1
file(GLOB names RELATIVE "${PAGE_FOLDER}" "${PAGE_FOLDER}/*")
list(REMOVE_ITEM names service-worker.js)
# The gzipped copies made beside the files are the same files, sent smaller.
list(FILTER names EXCLUDE REGEX "\\.gz$")
list(SORT names)
# Only installing the page as an app asks for the large icon: kept then.
set(later icon-512.png)
set(hashes "")
set(PAGE_CACHE_FILES "")
set(PAGE_LATER_FILES "")
foreach(name ${names})
  if(IS_DIRECTORY "${PAGE_FOLDER}/${name}")
    continue()
  endif()
  file(SHA256 "${PAGE_FOLDER}/${name}" hash)
  string(APPEND hashes "${name} ${hash}\n")
  # The first 64 bits of it tell this build's file from another's.
  string(SUBSTRING "${hash}" 0 16 hash)
  list(FIND later "${name}" later_at)
  if(NOT later_at EQUAL -1)
    string(APPEND PAGE_LATER_FILES "'${name}', ")
  elseif(name STREQUAL "index.html")
    # The page's own address, index.html by another name, as the server
    # sends it there (a server may add to it): taken as the page took it.
    string(APPEND PAGE_CACHE_FILES "['./', ''], ")
  else()
    string(APPEND PAGE_CACHE_FILES "['${name}', '${hash}'], ")
  endif()
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING "${all}" 0 16 all)
set(PAGE_CACHE_NAME "twinflip-${VERSION}-${all}")
configure_file("${TEMPLATE}" "${PAGE_FOLDER}/service-worker.js" @ONLY)
