cmake_minimum_required(VERSION 3.20)
# Fails when LIBRARY (read with NM) exports a name that the public headers
# below HEADERS do not declare. Each defined dynamic symbol is demangled; after
# its vtable/typeinfo prefix (or AddressSanitizer's __odr_asan. marker of an
# exported variable), return type and the ulvo:: namespace, its first
# name must be an identifier that the public headers use outside comments.
# Library internals (GrainVolumeT, meshio::, ply::) fail; instantiations from
# the standard library pass as std:: (or as __gnu_cxx::, the return type of
# some of libstdc++'s algorithms), and CCCoreLib's inline classes (its
# headers mark them for export) as CCLib::. The linker's own markers pass.
file(GLOB_RECURSE headers ${HEADERS}/*.h)
set(declared)
foreach(header ${headers})
  file(READ ${header} text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" identifiers "${text}")
  list(APPEND declared ${identifiers})
endforeach()
list(APPEND declared CCLib __gnu_cxx __bss_start _edata _end)
list(REMOVE_DUPLICATES declared)

execute_process(COMMAND ${NM} -DC --defined-only ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(undeclared)
foreach(line ${lines})
  if(NOT line MATCHES "^[0-9a-f]+ [A-Za-z] (.+)$")
    continue()
  endif()
  set(symbol ${CMAKE_MATCH_1})
  math(EXPR count "${count} + 1")
  string(REGEX REPLACE "^(construction vtable for|vtable for|typeinfo name for|typeinfo for|VTT for|guard variable for|non-virtual thunk to|virtual thunk to) "
                       "" name "${symbol}")
  string(REGEX REPLACE "^__odr_asan\\." "" name "${name}")
  # A return type (template functions): words not followed by a scope.
  while(name MATCHES "^[A-Za-z_][A-Za-z0-9_]* (.+)$")
    set(name ${CMAKE_MATCH_1})
  endwhile()
  string(REGEX REPLACE "^ulvo::" "" name "${name}")
  string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" first "${name}")
  if(NOT first IN_LIST declared)
    list(APPEND undeclared "${symbol}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports nothing")
endif()
if(undeclared)
  list(LENGTH undeclared n)
  string(REPLACE ";" "\n  " undeclared "${undeclared}")
  message(FATAL_ERROR "${LIBRARY} exports ${n} names that no public header declares:\n  ${undeclared}")
endif()
message(STATUS "${count} exports, all declared in ${HEADERS}")
