# Writes the Debian changelog at install time, signed by the maintainer of this build (see
# maintainer.cmake), gzipped as Debian wants it.
#   CONTACT (empty: found now), TEMPLATE, WORK (a folder of the build), DESTINATION
#   (relative to the install prefix), PROJECT_VERSION, CORVANEL_RELEASE_DATE_RFC2822
if(CONTACT STREQUAL "")
  include("${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake")
  corvanel_maintainer(CONTACT)
endif()
set(CORVANEL_PACKAGE_CONTACT "${CONTACT}")
configure_file("${TEMPLATE}" "${WORK}/changelog" @ONLY)
execute_process(COMMAND gzip -9 -n -c "${WORK}/changelog" OUTPUT_FILE "${WORK}/changelog.gz"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${WORK}/changelog")
endif()
file(INSTALL "${WORK}/changelog.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DESTINATION}")
