/*
 * Holds the fixed texts under which controls and settings are looked up, as inline constants that
 * the whole program shares as single objects. ParameterTable keeps references to the host
 * parameter texts and compares incoming ids with them, and its first 35 rows follow the order used
 * here. A changed text no longer matches what was stored under the old one, so the C++ name may be
 * altered freely but the text may not.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The texts that name every control and stored setting. Shared by the processor, the state tree,
    the preset files and the editor; created when the library loads and never changed. */
namespace ids
{
    // Host parameters, in host order.
    inline const juce::String infoDump { "kx_k507_infodump_btn" };
    inline const juce::String bypass { "kx_k507_bypass_btn" };
    inline const juce::String polarity { "kx_k507_pol_btn" };
    // The text says widener while the code says stage focus; the switch below differs in the same
    // way. Search for the constant, not for the text, when following a control through the code.
    inline const juce::String stageFocus { "kx_k507_widener_sldr" };
    inline const juce::String centerSwitch { "kx_k507_widenerstage_sldr" };
    // The seven delay controls carry "deci" in their texts, and the settings they raise in
    // ParameterTable are called echo. All three words mean the same group of controls.
    inline const juce::String delaySwitch { "kx_k507_deciactv_btn" };
    inline const juce::String delaySpeed { "kx_k507_decirate_sldr" };
    inline const juce::String delayFeedback { "kx_k507_decifb_sldr" };
    inline const juce::String delayOffset { "kx_k507_decioffset_sldr" };
    inline const juce::String delayBlend { "kx_k507_deciblend_sldr" };
    inline const juce::String delayLowPass { "kx_k507_decilp_sldr" };
    inline const juce::String delayHighPass { "kx_k507_decihp_sldr" };
    inline const juce::String input { "kx_k507_input_sldr" };
    inline const juce::String output { "kx_k507_output_sldr" };
    inline const juce::String hiss { "kx_k507_hiss_sldr" };
    inline const juce::String hissDim { "kx_k507_hissdim_sldr" };
    // The only host id with a capital letter in it. ParameterTable::find() compares exactly, so
    // "shelfpos" would not find the row.
    inline const juce::String shelfPosition { "kx_k507_shelfPos_btn" };
    inline const juce::String lowShelfSwitch { "kx_k507_lsactv_btn" };
    inline const juce::String lowShelfGain { "kx_k507_lsgain_sldr" };
    inline const juce::String highShelfSwitch { "kx_k507_hsactv_btn" };
    inline const juce::String highShelfGain { "kx_k507_hsgain_sldr" };
    inline const juce::String tapeSpeed { "kx_k507_tapeips_sldr" };
    inline const juce::String tapeFormula { "kx_k507_tapemodel_sldr" };
    inline const juce::String tapeMode { "kx_k507_tapemode_sldr" };
    inline const juce::String lofiSwitch { "kx_k507_lofi_btn" };
    inline const juce::String lofiRange { "kx_k507_lofirange_sldr" };
    inline const juce::String lowBiasSwitch { "kx_k507_lowbiasactv_btn" };
    inline const juce::String lowBias { "kx_k507_lowbias_sldr" };
    inline const juce::String highBiasSwitch { "kx_k507_highbiasactv_btn" };
    inline const juce::String highBias { "kx_k507_highbias_sldr" };
    inline const juce::String modulationSwitch { "kx_k507_wfactv_btn" };
    inline const juce::String modulationMode { "kx_k507_modmode_sldr" };
    inline const juce::String wow { "kx_k507_wowperc_sldr" };
    inline const juce::String flutter { "kx_k507_flutterperc_sldr" };
    inline const juce::String flange { "kx_k507_flange_btn" };

    // State values: "EXTRA" children of the state tree.
    inline const juce::String version { "kx_k507_version" };
    // Like the other state values here, this has no row in ParameterTable, so find() returns null
    // for it.
    inline const juce::String presetIndex { "kx_k507_presetindex" };
    inline const juce::String presetName { "kx_k507_presetname" };
    inline const juce::String redDotState { "kx_k507_reddotstate" };
    inline const juce::String windowWidth { "kx_k507_wwidth" };
    inline const juce::String expandFx { "kx_k507_xpndfx_btn" };
    inline const juce::String expandLowerBar { "kx_k507_xpndlowbar_btn" };
    inline const juce::String link { "kx_k507_link_btn" };
    // This text lacks the "k507" part, so code that picks out ids by the longer prefix would miss
    // it.
    inline const juce::String meterTheme { "kx_metertheme_btn" };
    inline const juce::String vuScrew { "kx_k507_vuscrew_sldr" };
    inline const juce::String ioRawIn { "kx_k507_iorawin_btn" };

    // Global options (also "EXTRA" entries of every preset file).
    inline const juce::String fxDim { "kx_k507_fxdim_btn" };
    // Unlike the dimming option above, this one has no row in ParameterTable.
    inline const juce::String colourBlind { "kx_k507_cblind_btn" };

    inline const juce::String extraSection { "EXTRA" };
    inline const juce::String productCode { "K507" };
    inline const juce::String productName { "K507 VQH Tape" };
    inline const juce::String makerName { "Quorin Velmont" };
    inline const juce::String presetExtension { ".K507Preset" };
    // Must stay below presetExtension, whose finished text it measures when the library loads: 11
    // characters, the dot included.
    inline const int presetExtensionLength = presetExtension.length();
}
