# The program folder: mjclient reads everything from the folder it sits in
# (res/ with the menus and built-in sounds, skins/, sound/), so the build lays
# that tree out beside it and the install copies the same tree under
# ${CMAKE_INSTALL_PREFIX}/${MJ_INSTALL_PROGRAM_DIR}. The stand-ins and the
# screen grabber go to the same places relative to mjclient as in the build
# tree, so `scripts/play --build-dir` runs an installed tree as it runs a
# build tree.
set(MJ_INSTALL_PROGRAM_DIR lib/mjclient CACHE STRING "Program folder under the install prefix")

# res/ of the source tree, file by file, into the build tree's res/ (the
# asset generator adds res/sound/ there).
file(GLOB_RECURSE mj_res_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/res ${CMAKE_SOURCE_DIR}/res/*)
list(FILTER mj_res_files EXCLUDE REGEX "(^|/)CMakeLists\\.txt$")
set(mj_res_outputs)
foreach(file ${mj_res_files})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/res/${file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/res/${file} ${CMAKE_BINARY_DIR}/res/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/res/${file}
    VERBATIM)
  list(APPEND mj_res_outputs ${CMAKE_BINARY_DIR}/res/${file})
endforeach()
add_custom_target(program_res ALL DEPENDS ${mj_res_outputs})

if(TARGET mjclient)
  add_dependencies(mjclient program_res)
  install(TARGETS mjclient RUNTIME DESTINATION ${MJ_INSTALL_PROGRAM_DIR} COMPONENT client)
  # The generated tree is made at build time, so it is installed as folders
  # (their content is only known then). The build's own files never live in
  # these three folders.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/res ${CMAKE_BINARY_DIR}/skins ${CMAKE_BINARY_DIR}/sound
          DESTINATION ${MJ_INSTALL_PROGRAM_DIR} COMPONENT client)
  # The installed game ini names the table styles installed with it. The
  # build tree's ini also holds what runs there chose, so the styles are
  # written into the installed one, keeping a player's settings of an
  # earlier install.
  if(TARGET mjassets)
    install(CODE "
      set(game_ini \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MJ_INSTALL_PROGRAM_DIR}/${MJ_GAME_INI}\")
      message(STATUS \"Naming the table styles: \${game_ini}\")
      execute_process(COMMAND \"$<TARGET_FILE:mjassets>\" --name-styles \"\${game_ini}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"mjassets could not name the table styles in \${game_ini}\")
      endif()" COMPONENT client)
  endif()
endif()

foreach(pair "server-standin;tools/server-standin" "hall-standin;tools/hall-standin"
             "screen-grab;tools/screen-grab")
  list(GET pair 0 tool)
  list(GET pair 1 tool_dir)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${MJ_INSTALL_PROGRAM_DIR}/${tool_dir} COMPONENT standins)
  endif()
endforeach()
