# ff_write_if_changed(OUT TEXT): writes TEXT into OUT only when it differs from what OUT holds, so
# that a reconfigure rebuilds nothing. For the embedding scripts run with cmake -P.
function(ff_write_if_changed out text)
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT "${old}" STREQUAL "${text}")
    file(WRITE ${out} "${text}")
  endif()
endfunction()
