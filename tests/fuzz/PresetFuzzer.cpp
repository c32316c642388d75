// Untrusted preset files: the folder passes never crash, never rewrite a file that holds no valid
// block, and leave every file they do write readable.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "ParameterIds.h"
#include "PresetStore.h"
#include "StateBlock.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::initialiseOnce();

    const auto folder = fuzzsupport::scratchFolder().getChildFile ("presets");
    folder.deleteRecursively();
    folder.createDirectory();

    const auto fuzzed = folder.getChildFile ("Fuzzed" + ids::presetExtension);
    const juce::MemoryBlock input (data, size);
    if (size > 0)
        fuzzed.replaceWithData (data, size);

    static const juce::String defaultText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K507><PARAM id=\"kx_k507_hissdim_sldr\" "
                                            "value=\"0.0\"/><EXTRA id=\"kx_k507_presetname\" value=\"Default\"/></K507>";
    static const auto defaultState = StateBlock::fromXml (*juce::parseXML (defaultText));

    PresetStore store (folder);
    store.startUp (defaultState);
    store.refreshPresetList();
    store.setGlobalOption (2, ids::colourBlind, ids::extraSection);
    store.setGlobalOption (1.0, ids::hissDim, ids::extraSection);
    store.setDefaultPresetValue (1200, ids::windowWidth, ids::extraSection);
    (void) store.getGlobalOption (ids::colourBlind, ids::extraSection);

    const auto xml = StateBlock::toXml (input);
    const bool valid = xml != nullptr && xml->getTagName().equalsIgnoreCase (ids::productCode);

    juce::MemoryBlock after;
    const bool present = size == 0 || fuzzed.loadFileAsData (after);
    if (! present)
        std::abort();

    // A file that holds no usable state is never touched; one that does stays readable.
    if (! valid && size > 0 && after != input)
        std::abort();
    if (valid && StateBlock::toXml (after) == nullptr)
        std::abort();

    // The Default preset always ends up holding the option.
    if (store.getGlobalOption (ids::colourBlind, ids::extraSection).toString() != "2")
        std::abort();

    return 0;
}
