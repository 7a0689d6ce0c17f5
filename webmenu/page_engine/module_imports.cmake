# Writes the linker's dynamic list of the program's symbols that the page module takes: every
# symbol the module leaves undefined with no library version on it. The program exports only
# these; the desktop libraries' symbols on the list are the libraries' own, which the program
# does not define, so the list leaves them alone.
#
# Usage: cmake -DNM=<nm> -DMODULE=<libbrindlemark_page.so> -DOUT=<list> -P module_imports.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not read the symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(list "{\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *[A-Za-z] +" "" symbol "${line}")
  if(NOT symbol MATCHES "@")
    string(APPEND list "  \"${symbol}\";\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUT} "${list}")
