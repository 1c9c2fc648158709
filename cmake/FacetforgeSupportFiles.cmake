# The factory files (support/ in the sources) stand beside each program that reads them, under
# the folder name the program looks for, so a program run from the build finds them as an
# installed one does. A link, not a copy: the files committed are the files read.
set(FF_SUPPORT_FOLDER_NAME "Support Files - Do not edit")
set(FF_SUPPORT_SOURCE "${CMAKE_SOURCE_DIR}/support")

function(ff_place_support_files target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink "${FF_SUPPORT_SOURCE}"
            "$<TARGET_FILE_DIR:${target}>/${FF_SUPPORT_FOLDER_NAME}"
    VERBATIM)
endfunction()
