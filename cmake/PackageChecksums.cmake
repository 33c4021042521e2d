# Runs inside CPack once the player files are staged, before they are zipped: writes
# OrvaneRawMouseFix-SHA256.txt (the SHA-256 of every other file in the zip, in the form
# "sha256sum -c" and PowerShell's Get-FileHash users can compare) into the package and prints it.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(list_name OrvaneRawMouseFix-SHA256.txt)
file(GLOB names RELATIVE "${staged}" "${staged}/*")
list(REMOVE_ITEM names ${list_name})
list(SORT names)
if(NOT names)
  message(FATAL_ERROR "no staged player files in ${staged}")
endif()
set(text "")
foreach(name ${names})
  file(SHA256 "${staged}/${name}" sum)
  string(APPEND text "${sum}  ${name}\r\n")
endforeach()
file(WRITE "${staged}/${list_name}" "${text}")
string(REPLACE "\r\n" "\n" shown "${text}")
message(STATUS "SHA-256 of the files in ${CPACK_PACKAGE_FILE_NAME}.zip (also in ${list_name}):\n${shown}")
