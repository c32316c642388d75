# Fails when a lower layer includes a higher one. From the bottom: platform/ and dsp/ see nothing of
# the processor or the editor (and dsp/ no JUCE GUI module); processor/ sees no editor header; gui/
# may include processor/ and platform/ headers, and nothing below it includes gui/.
function(check_folder folder pattern)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(f ${files})
        file(STRINGS "${f}" hits REGEX "${pattern}")
        if(hits)
            message(SEND_ERROR "${f} includes upward: ${hits}")
        endif()
    endforeach()
endfunction()

# A regular expression matching an #include of any header that lives in one of the given folders
# (by file name, so that a new header of a higher layer is covered as soon as it exists).
function(headers_of out)
    set(names "")
    foreach(folder ${ARGN})
        file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}/${folder}" "${SOURCE_DIR}/${folder}/*.h")
        foreach(h ${headers})
            get_filename_component(name "${h}" NAME)
            string(REGEX REPLACE "([.+])" "\\\\\\1" name "${name}")
            list(APPEND names "${name}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(JOIN names "|" alternatives)
    set(${out} "#include[ \t]*[<\"]([^\">]*/)?(${alternatives})[\">]" PARENT_SCOPE)
endfunction()

set(folder_pattern "#include[ \t]*[<\"](gui|processor|dsp|plugin)/")

headers_of(gui_headers gui)
headers_of(processor_headers processor)
headers_of(dsp_headers dsp)

check_folder(dsp "#include[ \t]*[<\"](juce_gui|juce_graphics|juce_events|juce_audio_processors|juce_data_structures|PluginProcessor|PluginEditor|gui/|processor/)")
check_folder(dsp "${gui_headers}")
check_folder(dsp "${processor_headers}")
check_folder(processor "#include[ \t]*[<\"](PluginEditor|.*GUI\\.h|.*Gui\\.h|.*LAF\\.h|gui/)")
check_folder(processor "${gui_headers}")
check_folder(platform "${folder_pattern}")
check_folder(platform "${gui_headers}")
check_folder(platform "${processor_headers}")
check_folder(platform "${dsp_headers}")
