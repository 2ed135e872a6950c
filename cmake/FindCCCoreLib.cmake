# Finds CCCoreLib as scripts/build_cccorelib installs it and defines the
# imported target CCCoreLib::CCCoreLib.
#
# The prefix is the cache variable CCCORELIB_PREFIX, else the environment
# variable of the same name, else $TARVEL_CACHE_DIR/cccorelib, else
# ~/.cache/tarvel3d/cccorelib: the same defaults as the scripts, so a plain
# configure after scripts/setup finds it.

if(NOT CCCORELIB_PREFIX)
  if(DEFINED ENV{CCCORELIB_PREFIX})
    set(_cccorelib_default "$ENV{CCCORELIB_PREFIX}")
  elseif(DEFINED ENV{TARVEL_CACHE_DIR})
    set(_cccorelib_default "$ENV{TARVEL_CACHE_DIR}/cccorelib")
  else()
    set(_cccorelib_default "$ENV{HOME}/.cache/tarvel3d/cccorelib")
  endif()
  set(CCCORELIB_PREFIX "${_cccorelib_default}" CACHE PATH "Install prefix of CCCoreLib (scripts/build_cccorelib)")
endif()

find_path(CCCoreLib_INCLUDE_DIR DistanceComputationTools.h
  PATHS "${CCCORELIB_PREFIX}/include/CCCoreLib" NO_DEFAULT_PATH)
find_library(CCCoreLib_LIBRARY CC_CORE_LIB PATHS "${CCCORELIB_PREFIX}/lib" NO_DEFAULT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(CCCoreLib
  REQUIRED_VARS CCCoreLib_LIBRARY CCCoreLib_INCLUDE_DIR
  REASON_FAILURE_MESSAGE "run scripts/build_cccorelib (scripts/setup does) or set CCCORELIB_PREFIX (now ${CCCORELIB_PREFIX})")

if(CCCoreLib_FOUND AND NOT TARGET CCCoreLib::CCCoreLib)
  # The library runs its parallel loops on Qt's global thread pool; users that
  # tune or inspect that pool need Qt Core and Concurrent themselves.
  find_package(Qt5 REQUIRED COMPONENTS Core Concurrent)
  add_library(CCCoreLib::CCCoreLib SHARED IMPORTED)
  set_target_properties(CCCoreLib::CCCoreLib PROPERTIES
    IMPORTED_LOCATION "${CCCoreLib_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${CCCoreLib_INCLUDE_DIR}"
    # The headers refuse to compile without a scalar type; the library is built with float.
    INTERFACE_COMPILE_DEFINITIONS "SCALAR_TYPE_FLOAT"
    INTERFACE_LINK_LIBRARIES "Qt5::Core;Qt5::Concurrent")
  mark_as_advanced(CCCoreLib_INCLUDE_DIR CCCoreLib_LIBRARY)
  # The install links libCC_CORE_LIB.so to the soname link, which links to the
  # real file: a copy of the real file under the soname is all a loader needs.
  if(IS_SYMLINK "${CCCoreLib_LIBRARY}")
    file(READ_SYMLINK "${CCCoreLib_LIBRARY}" CCCoreLib_SONAME)
  else()
    set(CCCoreLib_SONAME "${CCCoreLib_LIBRARY}")
  endif()
  get_filename_component(CCCoreLib_SONAME "${CCCoreLib_SONAME}" NAME)
  file(REAL_PATH "${CCCoreLib_LIBRARY}" CCCoreLib_RUNTIME_FILE)
endif()
