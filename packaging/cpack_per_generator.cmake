# Read by CPack once for each generator: the zip is the Windows half, the tar.gz the Linux
# one, each unpacking into one folder named as the archive is.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL windows)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_ARCHIVE_WINDOWS_FILE_NAME}")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL linux)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_ARCHIVE_LINUX_FILE_NAME}")
endif()
