# How our code meets JUCE.
#
# JUCE modules are INTERFACE targets whose sources compile into whatever links them. Our own code is
# built once, as one static library per layer, and must never compile module sources itself: the
# plug-in target compiles the modules once (juce_add_plugin), and the test, bench and tool
# executables link one shared module library instead. Layers take only JUCE's include paths and
# definitions, so every binary holds exactly one copy of each module.

# Settings that change what JUCE compiles; the module library and the plug-in use the same set, so
# headers seen by our layers match the compiled modules.
set(K507_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The tests pump the message loop themselves; the plug-in opens no modal loop either way.
    JUCE_MODAL_LOOPS_PERMITTED=1)

set(K507_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_processors
    juce::juce_dsp juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra)

# Compile flags for all of our own code.
add_library(k507_warnings INTERFACE)
target_compile_options(k507_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)

add_library(k507_sanitizer INTERFACE)
if(K507_SANITIZER STREQUAL "address")
    target_compile_options(k507_sanitizer INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(k507_sanitizer INTERFACE -fsanitize=address,undefined)
elseif(K507_SANITIZER STREQUAL "fuzzer")
    # Coverage for libFuzzer plus ASan and UBSan (clang only); fuzz targets add -fsanitize=fuzzer.
    target_compile_options(k507_sanitizer INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(k507_sanitizer INTERFACE -fsanitize=address,undefined)
elseif(K507_SANITIZER STREQUAL "thread")
    target_compile_options(k507_sanitizer INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(k507_sanitizer INTERFACE -fsanitize=thread)
endif()

# The one compiled copy of the JUCE modules for tests, benchmarks and tools.
add_library(k507_juce_modules STATIC)
target_link_libraries(k507_juce_modules
    PRIVATE ${K507_JUCE_MODULES}
    PUBLIC juce::juce_recommended_config_flags PkgConfig::K507_SYSTEM_LIBS k507_sanitizer)
target_compile_definitions(k507_juce_modules PUBLIC ${K507_JUCE_DEFINITIONS}
    # The host tests load the built bundle through JUCE's own VST3 host. This adds hosting
    # classes only; nothing our layers share with the plug-in changes shape.
    JUCE_PLUGINHOST_VST3=1)
set_target_properties(k507_juce_modules PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# Headers and definitions only: what each of our layers compiles against.
add_library(k507_juce_headers INTERFACE)
target_include_directories(k507_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:k507_juce_modules,INCLUDE_DIRECTORIES>)
target_compile_definitions(k507_juce_headers INTERFACE
    $<TARGET_PROPERTY:k507_juce_modules,COMPILE_DEFINITIONS>)
target_link_libraries(k507_juce_headers INTERFACE k507_sanitizer)

# A layer: an object library whose folder is its include root, so a layer sees only itself and the
# layers it names. Objects are compiled once and gathered into k507_code (tests, benchmarks, tools)
# and into the plug-in's shared code; each is one archive, so the linker resolves references between
# layers in either direction (the processor's createEditor lives in the GUI layer).
set_property(GLOBAL PROPERTY K507_LAYERS "")
function(k507_add_layer name folder)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
    add_library(${name} OBJECT ${_sources})
    target_include_directories(${name} PUBLIC "${folder}")
    target_link_libraries(${name} PUBLIC k507_juce_headers PRIVATE k507_warnings)
    # Our few thread_local values (the per-thread random generator, the replay depth) live in
    # static TLS: in a plug-in the host dlopens, dynamic TLS is allocated on a thread's first
    # access, which would be a heap allocation in the first block of every new audio thread.
    # (32 bytes for the whole module, well within what the loader keeps for dlopened modules.)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-ftls-model=initial-exec>)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    set_property(GLOBAL APPEND PROPERTY K507_LAYERS ${name})
endfunction()

# All of our code in one archive, for the tests, benchmarks and tools (after every layer exists).
function(k507_add_code_library)
    get_property(_layers GLOBAL PROPERTY K507_LAYERS)
    # Linking an object library directly puts its objects into this archive.
    add_library(k507_code STATIC)
    target_link_libraries(k507_code PUBLIC ${_layers} k507_resources k507_juce_modules)
endfunction()
