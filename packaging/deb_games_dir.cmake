# Run by CPack on its staging folder before the package is made: bin/ragflip becomes
# games/ragflip, where Debian keeps the programs of the games section.
set(stage ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${stage}/bin/ragflip)
  message(FATAL_ERROR "no bin/ragflip in the staging folder ${stage}")
endif()
file(MAKE_DIRECTORY ${stage}/games)
file(RENAME ${stage}/bin/ragflip ${stage}/games/ragflip)
file(GLOB left ${stage}/bin/*)
if(NOT left)
  file(REMOVE_RECURSE ${stage}/bin)
endif()
