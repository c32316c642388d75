// The options menu of the editor and the user guides.
#include "PluginEditor.h"

void PluginEditor::showOptionsMenu()
{
}

void PluginEditor::handleMenuResult (int)
{
}

void PluginEditor::buildUserGuidePaths()
{
}

void PluginEditor::openUserGuide (juce::File)
{
}

void PluginEditor::showMissingFileDialog()
{
}
