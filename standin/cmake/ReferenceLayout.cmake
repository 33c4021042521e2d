# orvane_reference_layout(target): gives an executable the reference game build's image layout.
# The link puts it at 0x400000 without relocations; the post-link stamp adds one uninitialised RWX
# section that runs up to SizeOfImage 0x2346000 and writes the reference TimeDateStamp, so that the
# loader maps 0x400000..0x2746000 as one writable image in which the stand-in lays out the host.
# The target's own sections must end below 0x570000 (the first host code address is 0x570400):
# size-oriented flags keep them small, and the stamp fails the build when they do not fit.
#
# orvane_reference_layout(target UPPER_WINDOW): for executables too big for that (a statically linked
# C++ runtime and a test framework alone take about 1.3 MB): the target's sections are linked at
# 0x5D1000 upwards, inside 0x5D0000..0xB40000 where the host has nothing, and the stamp fills the
# image around them with two uninitialised sections.
function(orvane_reference_layout target)
  cmake_parse_arguments(PARSE_ARGV 1 layout "UPPER_WINDOW" "" "")
  # Resolved here: the function is called from other directories' scopes.
  set(stamp_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/stamp_reference_layout.py)
  target_compile_options(${target} PRIVATE -Os -ffunction-sections -fdata-sections)
  target_link_options(${target} PRIVATE
    -s
    -Wl,--image-base,0x400000
    -Wl,--disable-dynamicbase
    -Wl,--disable-reloc-section
    -Wl,--gc-sections
    # Wine under qemu leaves a process only about 120 MB of free address space, and the image takes
    # 35 MB of it: every thread (the game's, a plug-in's) reserves this much stack, not the default 2 MB.
    -Wl,--stack,0x80000)
  if(layout_UPPER_WINDOW)
    target_link_options(${target} PRIVATE -Wl,-Ttext=0x5D1000)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${stamp_script} $<TARGET_FILE:${target}>
    COMMENT "Stamping the reference layout into $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
