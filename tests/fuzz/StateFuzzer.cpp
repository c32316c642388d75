// Untrusted state blocks from a host: never crash, and a refused block leaves the state as it was.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "PluginProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::initialiseOnce();
    static PluginProcessor* processor = [] {
        auto* p = new PluginProcessor();
        p->prepareToPlay (48000.0, 256);
        return p;
    }();

    processor->setStateInformation (data, (int) size);

    // Whatever was accepted must read back and be accepted again.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    processor->getStateInformation (again);
    if (again != state)
        std::abort();

    // And the processor still runs.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    return 0;
}
