# cmake -DFOLDER=<dir> -DPREFIX=<prefix> -DOUTPUT=<file.qrc> -P QrcFromFolder.cmake
# A Qt resource collection listing every file below FOLDER under PREFIX, by relative path.
if(NOT IS_DIRECTORY "${FOLDER}" OR FOLDER STREQUAL "/")
  message(FATAL_ERROR "not a built front-end folder: ${FOLDER}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${FOLDER}/*)
list(SORT files)
set(body "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"${PREFIX}\">\n")
foreach(file ${files})
  file(RELATIVE_PATH rel ${FOLDER} ${file})
  string(APPEND body "  <file alias=\"${rel}\">${file}</file>\n")
endforeach()
string(APPEND body "</qresource>\n</RCC>\n")
file(WRITE ${OUTPUT} "${body}")
