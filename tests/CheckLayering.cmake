# Fails when a lower layer includes a higher one: dsp/ sees no processor, editor or JUCE GUI module
# headers, and processor/ sees no editor headers.
function(check_folder folder pattern)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(f ${files})
        file(STRINGS "${f}" hits REGEX "${pattern}")
        if(hits)
            message(SEND_ERROR "${f} includes upward: ${hits}")
        endif()
    endforeach()
endfunction()

check_folder(dsp "#include[ \t]*[<\"](juce_gui|juce_graphics|juce_events|juce_audio_processors|juce_data_structures|PluginProcessor|PluginEditor|gui/|processor/)")
check_folder(processor "#include[ \t]*[<\"](PluginEditor|.*GUI\\.h|.*Gui\\.h|.*LAF\\.h|gui/)")
