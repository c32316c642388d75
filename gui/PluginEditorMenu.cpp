// The options menu of the editor and the user guides.
#include "PluginEditor.h"

#include "DocumentOpener.h"
#include "OptionsMenu.h"
#include "ParameterIds.h"
#include "ProcessWideFlags.h"
#include "StateTree.h"
#include "UserGuides.h"

namespace
{
    /** The audio dimming transition's state as the menu shows it: the stored option minus one
        (options are stored as state + 1), the default when that gives -1. A missing option
        (-1) gives -2, which counts as on. */
    int dimmingTransitionState (PluginProcessor& p)
    {
        int d = StateTree::readSwitch (p.getGlobalOption (ids::fxDim, ids::extraSection)) - 1;
        if (d == -1)
            d = p.getFxDimDefault();
        return d;
    }

    /** The VU theme in the state: 0 modern, 1 classic, below 0 when absent (shown as modern). */
    int meterThemeState (PluginProcessor& p)
    {
        return StateTree::readSwitch (p.getStateValue (ids::meterTheme, ids::extraSection)) - 1;
    }
}

void PluginEditor::showOptionsMenu()
{
    using namespace optionsmenu;

    // Every opening puts the tape engine's whole settings table back to its one configuration.
    processor.resetTapeEngineSettings();

    optionsMenu.clear();
    optionsMenu.addItem (about, "About", true, false);

    juce::PopupMenu printMode, darkMode, userGuide;
    for (const auto& guide : guides)
        (guide.itemId < darkEnglish ? printMode : darkMode).addItem (guide.itemId, guide.language, true, false);
    userGuide.addSubMenu ("Print Mode", printMode, true);
    userGuide.addSubMenu ("Dark Mode", darkMode, true);
    optionsMenu.addSubMenu ("User Guide", userGuide, true);

    optionsMenu.addItem (setDefaultSize, "Set Default Size", true, false);
    optionsMenu.addItem (audioDimmingTransition, "Audio Dimming Transition", true, dimmingTransitionState (processor) != 0);
    optionsMenu.addItem (hissDim, "Hiss Dim", true, (int) hissDimEnabled.load() != 0);
    optionsMenu.addItem (colourBlindMode, "Colorblind Mode", true, (int) colourBlindEnabled.load() != 0);

    const int theme = meterThemeState (processor);
    juce::PopupMenu vuTheme;
    vuTheme.addItem (modernTheme, "Modern", true, theme <= 0);
    vuTheme.addItem (classicTheme, "Classic ", true, theme > 0);
    optionsMenu.addSubMenu ("VU Theme", vuTheme, true);

    // The host may close the editor while the menu is open: the answer then goes nowhere.
    optionsMenu.showMenuAsync (juce::PopupMenu::Options(),
                               [safe = juce::Component::SafePointer<PluginEditor> (this)] (int result) {
                                   if (safe != nullptr)
                                       safe->handleMenuResult (result);
                               });
}

void PluginEditor::handleMenuResult (int result)
{
    using namespace optionsmenu;

    if (const int guide = guideIndexOf (result); guide >= 0)
    {
        openUserGuide (juce::File (userGuidePaths[guide]));
        return;
    }

    switch (result)
    {
        case about:
            processor.refreshAboutInfo();
            showAboutOverlay();
            break;

        case setDefaultSize:
            processor.setDefaultPresetValue (limitedWidth (getWidth()), ids::windowWidth, ids::extraSection);
            storeWidth();
            processor.stateChanged = true;
            break;

        case audioDimmingTransition:
        {
            const int newState = dimmingTransitionState (processor) == 0 ? 1 : 0;
            processor.queueGlobalOption (newState + 1, ids::fxDim, ids::extraSection);
            processor.parameterChanged (ids::fxDim, (float) newState);
            processor.stateChanged = true;
            break;
        }

        case hissDim:
            // The attachment carries it to the parameter, whose change stores the option.
            hissDimButton.setToggleState (! hissDimButton.getToggleState(), juce::sendNotification);
            break;

        case colourBlindMode:
        {
            // The value queued is the one this flip stored, whatever happens to the flag meanwhile.
            const float now = flipFlag (colourBlindEnabled);
            processor.queueGlobalOption ((double) now + 1.0, ids::colourBlind, ids::extraSection);
            break;
        }

        case modernTheme:
        case classicTheme:
        {
            const bool classic = result == classicTheme;
            pluginGUI.mainPanel.meterThemeButton.setToggleState (classic, juce::sendNotification);
            const int value = classic ? 2 : 1;
            processor.setStateValue (value, ids::meterTheme, ids::extraSection);
            processor.queueGlobalOption (value, ids::meterTheme, ids::extraSection);
            break;
        }

        default:
            break;
    }
}

void PluginEditor::buildUserGuidePaths()
{
    userGuidePaths.clear();
    for (const auto& guide : optionsmenu::guides)
        userGuidePaths.add (userGuideFile (ids::makerName, ids::productName, guide.suffix).getFullPathName());
}

void PluginEditor::openUserGuide (juce::File file)
{
    // A guide that is there but cannot be opened is as useless as a missing one: say so.
    auto onFailure = [safe = juce::Component::SafePointer<PluginEditor> (this)] {
        if (safe != nullptr)
            safe->showMissingFileDialog();
    };

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile()
        && documentopener::openDocument (file, onFailure))
        return;

    showMissingFileDialog();
}

void PluginEditor::showMissingFileDialog()
{
    auto label = std::make_unique<juce::Label>();
    label->setText ("File does not exist!", juce::dontSendNotification);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
    label->setSize (300, 200);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "WARNING";
    options.dialogBackgroundColour = juce::Colour (0xff555555);
    options.content.setOwned (label.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.launchAsync();
}
