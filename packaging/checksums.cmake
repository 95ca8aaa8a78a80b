# Run by CPack after each generator, before its archive is copied out of the staging folder:
# SHA256SUMS over every archive of this version, this generator's from the staging folder and
# the others' from the package folder, in the format that sha256sum -c reads.
file(GLOB made "${CPACK_PACKAGE_DIRECTORY}/*-${CPACK_PACKAGE_VERSION}-*.zip"
     "${CPACK_PACKAGE_DIRECTORY}/*-${CPACK_PACKAGE_VERSION}-*.tar.gz")
set(by_name "")
foreach(archive IN LISTS made CPACK_PACKAGE_FILES)
  get_filename_component(name "${archive}" NAME)
  set(path_${name} "${archive}")
  list(APPEND by_name "${name}")
endforeach()
list(REMOVE_DUPLICATES by_name)
list(SORT by_name)
set(sums "")
foreach(name IN LISTS by_name)
  file(SHA256 "${path_${name}}" sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}")
