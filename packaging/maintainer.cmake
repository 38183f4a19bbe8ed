# Who signs a package, found as Debian's own tools (dch, debchange) find it, so the package
# made here carries the builder's name just as one made with them would:
#   name:    DEBFULLNAME, else NAME, else the full name of the user's account, else the login;
#   address: DEBEMAIL, else EMAIL, else login@host, the host from /etc/mailname or else the
#            fully qualified host name.
# DEBEMAIL (or EMAIL) may hold "Full Name <address>" too; its name then serves when
# DEBFULLNAME is unset.
# corvanel_maintainer(OUT) sets OUT to "Full Name <address>".

function(corvanel_maintainer out_var)
  set(name "$ENV{DEBFULLNAME}")
  set(email "$ENV{DEBEMAIL}")
  if(email STREQUAL "")
    set(email "$ENV{EMAIL}")
  endif()
  if(email MATCHES "^(.*[^ ]) *<([^>]+)>$")
    if(name STREQUAL "")
      set(name "${CMAKE_MATCH_1}")
    endif()
    set(email "${CMAKE_MATCH_2}")
  endif()
  if(name STREQUAL "")
    set(name "$ENV{NAME}")
  endif()

  set(login "$ENV{LOGNAME}")
  if(login STREQUAL "")
    set(login "$ENV{USER}")
  endif()
  if(login STREQUAL "")
    execute_process(COMMAND id -un OUTPUT_VARIABLE login OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(name STREQUAL "" AND NOT login STREQUAL "")
    # The account's full name: the first comma-separated part of its GECOS field.
    execute_process(COMMAND getent passwd "${login}" OUTPUT_VARIABLE entry
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE ":" ";" fields "${entry};;;;;")
    list(GET fields 4 gecos)
    string(REGEX REPLACE ",.*" "" gecos "${gecos}")
    set(name "${gecos}")
  endif()
  if(name STREQUAL "")
    set(name "${login}")
  endif()

  if(email STREQUAL "")
    set(host "")
    if(EXISTS /etc/mailname)
      file(STRINGS /etc/mailname host LIMIT_COUNT 1)
    endif()
    if(host STREQUAL "")
      execute_process(COMMAND hostname --fqdn OUTPUT_VARIABLE host
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(host STREQUAL "")
      cmake_host_system_information(RESULT host QUERY FQDN)
    endif()
    set(email "${login}@${host}")
  endif()
  set(${out_var} "${name} <${email}>" PARENT_SCOPE)
endfunction()
