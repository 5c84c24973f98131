# Run by cpack once it has made the packages, before it hands them out.
#
# CPack's -dbgsym package is made anew from the same files: its md5sums name
# each file by its path in the build folder rather than in the package (so
# debsums and dpkg --verify miss them all), and it lacks the link
# /usr/share/doc/NAME-dbgsym -> NAME through which a debug package carries
# the copyright and change log of the package it belongs to.

foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT ddeb MATCHES "-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  # The split debug symbols from where CPack put them (beside its own work
  # files) into a tree of their own.
  set(symbole "${CPACK_TEMPORARY_DIRECTORY}-dbgsym")
  set(baum "${CPACK_TEMPORARY_DIRECTORY}-dbgsym-paket")
  if(NOT IS_DIRECTORY "${symbole}/usr/lib/debug")
    message(FATAL_ERROR "no debug symbols in ${symbole}")
  endif()
  file(REMOVE_RECURSE "${baum}")
  file(MAKE_DIRECTORY "${baum}")
  file(RENAME "${symbole}/usr" "${baum}/usr")

  execute_process(COMMAND dpkg-deb --control "${ddeb}" "${baum}/DEBIAN"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --control ${ddeb}: ${status}")
  endif()
  file(STRINGS "${baum}/DEBIAN/control" name REGEX "^Package: ")
  string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" hauptpaket "${name}")
  if(hauptpaket STREQUAL name)
    message(FATAL_ERROR "${ddeb} is no -dbgsym package: ${name}")
  endif()

  file(MAKE_DIRECTORY "${baum}/usr/share/doc")
  file(CREATE_LINK "${hauptpaket}" "${baum}/usr/share/doc/${hauptpaket}-dbgsym" SYMBOLIC)

  # Every file by its path in the package, in a stable order. The symbols
  # keep the mode of the programs they came from; they are data.
  file(GLOB_RECURSE dateien LIST_DIRECTORIES false RELATIVE "${baum}" "${baum}/usr/*")
  list(SORT dateien)
  set(summen "")
  foreach(datei IN LISTS dateien)
    if(NOT IS_SYMLINK "${baum}/${datei}")
      file(CHMOD "${baum}/${datei}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      file(MD5 "${baum}/${datei}" summe)
      string(APPEND summen "${summe}  ${datei}\n")
    endif()
  endforeach()
  file(WRITE "${baum}/DEBIAN/md5sums" "${summen}")

  file(REMOVE "${ddeb}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z6 --build "${baum}" "${ddeb}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --build ${ddeb}: ${status}")
  endif()
endforeach()
