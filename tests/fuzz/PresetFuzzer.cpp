// Untrusted preset files: the folder passes never crash, never rewrite a file that holds no valid
// block, and leave every file they do write readable, within the limit, and unchanged by the next
// pass; and the file loaded as a preset follows the rules of state blocks.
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
    if (valid && (after.getSize() > StateBlock::maxBytes || StateBlock::toXml (after) == nullptr))
        std::abort();

    // What a pass wrote, the next pass reads and writes back byte for byte.
    store.refreshPresetList();
    juce::MemoryBlock again;
    if (size > 0 && (! fuzzed.loadFileAsData (again) || again != after))
        std::abort();

    // The preset bar and a new instance's Default preset load a file as a host restores a state.
    fuzzsupport::checkStateRoundTrip (input.getData(), input.getSize());

    // The Default preset always ends up holding the option.
    if (store.getGlobalOption (ids::colourBlind, ids::extraSection).toString() != "2")
        std::abort();

    return 0;
}
