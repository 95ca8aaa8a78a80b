# Run by CPack after each generator: SHA256SUMS over every archive of this version in the
# package folder, in the format that sha256sum -c reads.
file(GLOB archives RELATIVE "${CPACK_PACKAGE_DIRECTORY}"
     "${CPACK_PACKAGE_DIRECTORY}/*-${CPACK_PACKAGE_VERSION}-*.zip"
     "${CPACK_PACKAGE_DIRECTORY}/*-${CPACK_PACKAGE_VERSION}-*.tar.gz")
list(SORT archives)
set(sums "")
foreach(archive IN LISTS archives)
  file(SHA256 "${CPACK_PACKAGE_DIRECTORY}/${archive}" sum)
  string(APPEND sums "${sum}  ${archive}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}")
