/*
 * Runs the editor window: it builds and binds the top bar, works out the window size from the
 * stored width and the open panels, and brings the controls in line with the state after a preset
 * load or an A/B switch. Clicks arrive in buttonClicked; an expand toggle stores its new value
 * there, and applyPanelExpansion follows later as the action of the transition veil. Preset
 * refreshes, About changes and colour-blind reloads wait for timerCallback, which polls flags for
 * them. The layout scales by processor.editorHeight, so that value has to be right before resized
 * runs.
 */
#include "PluginEditor.h"

#include "ArtBounds.h"
#include "EmbeddedResources.h"
#include "ParameterIds.h"
#include "ProcessWideFlags.h"
#include "StateTree.h"

namespace
{
    constexpr float logicalWidth = art::baseWidth;
    constexpr int minimumWidth = layout::logicalWidth;
    constexpr int resizeCornerSize = 18; // AudioProcessorEditor's resize corner, at every size
    constexpr int resizeCornerGap = 2;

    /** The colour-blind option as the looks hold it (0 or 1). */
    int colourBlindFlag() noexcept { return colourBlindEnabled.load() >= 1.0f ? 1 : 0; }

    float baseHeightFor (bool fxOpen, bool lowBarOpen) noexcept { return layout::baseHeight (fxOpen, lowBarOpen); }
}

//==============================================================================
PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      pluginGUI (p),
      versionWindow (&p),
      presetBar (p)
{
    auto& state = processor.getParameterState();
    bindings.bind (state, ids::polarity, polarityButton);
    bindings.bind (state, ids::bypass, bypassButton);
    bindings.bind (state, ids::hissDim, hissDimButton);
    bindings.bind (state, ids::stageFocus, stageFocusSlider);
    bindings.bind (state, ids::centerSwitch, centreButton);

    // Every text drawn with a default font uses the embedded one.
    editorTypeface = EmbeddedResources::createEditorTypeface();
    if (editorTypeface != nullptr)
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (editorTypeface);
        getLookAndFeel().setDefaultSansSerifTypeface (editorTypeface);
    }

    buildUserGuidePaths();

    // The expand toggles belong to pluginGUI and do not go through setupButton; the editor only
    // listens to them and has to unregister in its destructor.
    pluginGUI.fxExpandToggle.addListener (this);
    pluginGUI.lowBarExpandToggle.addListener (this);

    initialiseSizeLimits();

    setupButton (optionsButton, optionsButtonLook);
    addChildComponent (versionWindow);

    startTimer (aboutTimer, 100);
    startTimer (refreshTimer, 50);

    // Opened in colour-blind mode, the window shows that art from its first frame on.
    if (pluginGUI.mainPanel.lowShelfLook.colourBlind != colourBlindFlag())
        reloadColourBlindArt();

    // Set before the bypass button is set up, because that set-up already notifies the tape FX
    // panel's power switch.
    pluginGUI.fxPanel.bypassButton = &bypassButton;

    // The bypass is clicked once at once, so the tape FX panel's power switch starts in step.
    setupButton (bypassButton, bypassLook, true);
    setupButton (polarityButton, polarityLook);
    setupButton (hissDimButton, hissDimLook);
    setupSlider (stageFocusSlider, stageFocusLook);
    setupButton (centreButton, centreLook);
    addAndMakeVisible (presetBar);
    setupButton (abSwitch, abSwitchLook);
    setupButton (abCopyButton, abCopyLook);

    // Silent, because a notification would reach buttonClicked and run switchAB, which would save
    // and load slots merely because a window opened with side B selected.
    abSwitch.setToggleState (processor.abSelection != 0, juce::dontSendNotification);
    abCopyLook.setStateCopyVariant (processor.abSelection != 0);

    setupButton (stateButton, stateButtonLook);

    processor.setStateValue ("1.2.4", ids::version, ids::extraSection);

    // With true, clicks on nested children reach mouseDown too; without it, a click on the About
    // card itself would not close the card.
    addMouseListener (this, true);
    // initialiseSizeLimits already caused a layout, but before the top-bar controls were added and
    // given their looks, so everything is placed again now that they are complete.
    resized();
}

PluginEditor::~PluginEditor()
{
    // Timers go first, so that no tick can reach a control while the rest is being taken apart.
    stopTimer (aboutTimer);
    stopTimer (refreshTimer);
    stopTimer (settleTimer);
    removeMouseListener (this);

    // The tape FX panel outlives nothing of ours, but it must not reach the bypass button after it.
    pluginGUI.fxPanel.bypassButton = nullptr;
    pluginGUI.fxExpandToggle.removeListener (this);
    pluginGUI.lowBarExpandToggle.removeListener (this);
    // The action captures this editor. It is dropped and the veil's three timers are stopped
    // before the members that applyPanelExpansion uses are destroyed.
    pluginGUI.transition.action = nullptr;
    pluginGUI.transition.stopTimer (TransitionComponent::fadeInTimer);
    pluginGUI.transition.stopTimer (TransitionComponent::actionTimer);
    pluginGUI.transition.stopTimer (TransitionComponent::fadeOutTimer);

    bindings.clear();

    // The controls let go of their looks while both still exist; JUCE asserts in debug builds when
    // a look is destroyed while something still refers to it.
    for (auto* c : { (juce::Component*) &optionsButton, (juce::Component*) &bypassButton, (juce::Component*) &polarityButton,
                     (juce::Component*) &hissDimButton, (juce::Component*) &stageFocusSlider, (juce::Component*) &centreButton,
                     (juce::Component*) &abSwitch, (juce::Component*) &abCopyButton, (juce::Component*) &stateButton })
        c->setLookAndFeel (nullptr);
}

//==============================================================================
void PluginEditor::setupButton (juce::Button& button, LAFs::ButtonLAF& look, bool clickNow)
{
    // The editor becomes the button's listener, so its clicks arrive in buttonClicked. With
    // clickNow the handler is called directly: its effects run, but the button's own toggle state
    // stays as it is.
    addArtControl (*this, button, look, *this);
    if (clickNow)
        buttonClicked (&button);
}

void PluginEditor::setupSlider (juce::Slider& slider, LAFs::SliderLAF& look)
{
    addArtControl (*this, slider, look, *this);
}

bool PluginEditor::mainBusIsStereo() const
{
    return processor.getMainBusNumInputChannels() > 1;
}

//==============================================================================
void PluginEditor::setArtBounds (float x, float y, float w, float h, juce::Component& child)
{
    art::setArtBounds (art::frameOf (*this, processor.editorHeight), x, y, w, h, child);
}

void PluginEditor::setArtBounds (float x, float y, float w, float h, juce::Button& button, LAFs::ButtonLAF& look)
{
    art::setArtBounds (art::frameOf (*this, processor.editorHeight), x, y, w, h, button, look);
}

void PluginEditor::setArtBounds (float x, float y, float w, float h, juce::Slider& knob, LAFs::SliderLAF& look)
{
    art::setArtBounds (art::frameOf (*this, processor.editorHeight), x, y, w, h, knob, look);
}

//==============================================================================
PluginEditor::SizeLimits PluginEditor::sizeLimitsFor (juce::Rectangle<int> displays, float baseHeight) noexcept
{
    // A base height of 0 or less counts as the full layout. For displays of 1920 x 1080 and a base
    // of 787, the minimum is 784 x 787 and the maximum 1728 x 972. A window 972 high would be 972
    // * 784 / 787 = 968 wide, so widestWindow is 968 and not 1728. On a small display the maxima
    // rise to the minima, which keeps each range valid for jlimit.
    const float base = baseHeight > 0.0f ? baseHeight : layout::fullHeight;
    SizeLimits limits;
    limits.minWidth = minimumWidth;
    limits.minHeight = (int) base;
    limits.maxWidth = juce::jmax (limits.minWidth, (int) (0.9 * displays.getWidth()));
    limits.maxHeight = juce::jmax (limits.minHeight, (int) (0.9 * displays.getHeight()));
    limits.widestWindow = juce::jlimit (limits.minWidth, limits.maxWidth, (int) (limits.maxHeight * (double) logicalWidth / base));
    return limits;
}

PluginEditor::SizeLimits PluginEditor::sizeLimits() const
{
    return sizeLimitsFor (juce::Desktop::getInstance().getDisplays().getTotalBounds (true), processor.editorHeight);
}

int PluginEditor::limitedWidth (const juce::var& storedWidth) const
{
    const auto limits = sizeLimits();
    // The fallback 0 marks a width that cannot be used, and the next test turns it into the
    // logical width. With limits of 784 and 968, a stored 1200 opens at 968 and a stored 500 at
    // 784.
    double w = StateTree::readNumber (storedWidth, 0.0, (double) limits.widestWindow, 0.0);
    if (w <= 0.0)
        w = logicalWidth;
    return (int) juce::jlimit ((double) limits.minWidth, (double) limits.widestWindow, w);
}

void PluginEditor::applyStoredSize()
{
    // Panel switches are stored one above their value: 1 is closed, 2 is open, and 0 leaves the
    // choice to the panel's default. A stored 2 thus gives 1 here, and a 0 gives -1.
    int fx = StateTree::readSwitch (processor.getStateValue (ids::expandFx, ids::extraSection)) - 1;
    if (fx == -1)
        fx = pluginGUI.defaultFxOpen;
    // Silent on purpose of the call order: a notification would run buttonClicked, start a
    // transition and, through its action, come back to this method.
    pluginGUI.fxExpandToggle.setToggleState (fx != 0, juce::dontSendNotification);

    int low = StateTree::readSwitch (processor.getStateValue (ids::expandLowerBar, ids::extraSection)) - 1;
    if (low == -1)
        low = pluginGUI.defaultLowBarOpen;
    pluginGUI.lowBarExpandToggle.setToggleState (low != 0, juce::dontSendNotification);

    // Has to precede setSize, which calls resized, and that places the controls by this height.
    processor.editorHeight = baseHeightFor (fx != 0, low != 0);

    // The width is limited only now, against the limits of the new height.
    const int w = limitedWidth (processor.getStateValue (ids::windowWidth, ids::extraSection));
    // The height follows from the limited width: 968 wide with a base height of 457 gives int (968
    // / 784 * 457) = 564.
    setSize (w, (int) (w / logicalWidth * processor.editorHeight));
    repaint();
}

void PluginEditor::initialiseSizeLimits()
{
    // The previous layout's aspect ratio must not act on the new limits.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (0.0);

    applyStoredSize();
    // The second true asks for the resize corner, which resized keeps the state button clear of.
    setResizable (true, true);

    // With no display (an empty bounding box) the maximum falls back to the minimum.
    const auto limits = sizeLimits();
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);

    // This method runs again at each expansion; adding a child that is already there does not add
    // it twice.
    addAndMakeVisible (pluginGUI);

    // One pixel more and back: a layout pass always runs at the final size.
    setSize (getWidth() + 1, getHeight() + 1);
    // Returns to the stored size. The step before it matters because setSize does not call resized
    // when the size stays the same.
    applyStoredSize();

    // The ratio is taken from the editorHeight that applyStoredSize has just set, for example 784
    // / 457, about 1.72, with only the tape FX panel closed.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (juce::jmax (0.0, (double) logicalWidth / processor.editorHeight));
}

void PluginEditor::applyPanelExpansion()
{
    const int fx = pluginGUI.fxExpandToggle.getToggleState() ? 1 : 0;
    const int low = pluginGUI.lowBarExpandToggle.getToggleState() ? 1 : 0;
    // applyStoredSize works this height out again from the stored switches, so the toggles and the
    // stored values have to agree; buttonClicked stores them before the transition starts.
    processor.editorHeight = layout::baseHeight (fx == 1, low == 1);

    // The current width is stored before initialiseSizeLimits, which reads it back. Without this,
    // a window the user had dragged wider would jump to the width stored earlier.
    processor.setStateValue (getWidth(), ids::windowWidth, ids::extraSection);
    processor.setDefaultPresetValue (getWidth(), ids::windowWidth, ids::extraSection);

    initialiseSizeLimits();

    startTimer (settleTimer, 100);
    processor.stateChanged = true;
}

void PluginEditor::storeWidth()
{
    processor.setStateValue (getWidth(), ids::windowWidth, ids::extraSection);
    processor.stateChanged = true;
}

//==============================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    if (versionWindow.aboutShown != 0)
    {
        // The picture lies behind the child components and shows because setPanelsVisible has
        // hidden the panels. It is stretched, so it still fills a window resized since it was
        // taken.
        g.drawImage (overlayImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        g.setColour (overlayColour.withAlpha (0.2f));
        g.fillAll();
    }
}

void PluginEditor::resized()
{
    const int W = getWidth(), H = getHeight();
    pluginGUI.setBounds (0, 0, W, H);

    // Read after pluginGUI has its bounds, as the About card takes its measures from the main
    // panel: half its width, its full height, centred. In a window 784 wide with a main panel as
    // wide, the card is 392 wide and starts at 196.
    const int mw = pluginGUI.mainPanel.getWidth(), mh = pluginGUI.mainPanel.getHeight();
    versionWindow.setBounds ((int) ((W - mw * 0.5) * 0.5), (int) ((H - mh) * 0.5), (int) (mw * 0.5), mh);

    setArtBounds (1504, 8, 62, 38, optionsButton, optionsButtonLook);
    setArtBounds (5, 8, 60, 38, bypassButton, bypassLook);
    setArtBounds (70, 8, 58, 38, polarityButton, polarityLook);
    setArtBounds (132, 8, 58, 38, stageFocusSlider, stageFocusLook);
    setArtBounds (194, 8, 58, 38, centreButton, centreLook);
    const float pw = presetBar.artWidth, ph = presetBar.artHeight;
    // Art coordinates run at twice the logical size, so 784 is the middle of a 1568 wide row, and
    // subtracting half the bar's width centres it. A bar 400 wide would start at 584.
    setArtBounds ((float) (int) (logicalWidth - pw * 0.5f), 8, pw, ph, presetBar);
    setArtBounds (1100, 8, 96, 38, abSwitch, abSwitchLook);
    setArtBounds (1200, 8, 64, 38, abCopyButton, abCopyLook);
    // The y value sets the button on the bottom edge: with a base height of 787, 2 * 787 - 32 =
    // 1542, and the 32 high row ends at 1574, the full art height.
    setArtBounds (1498, (float) (int) (2.0f * processor.editorHeight - 32.0f), 65, 32, stateButton, stateButtonLook);
    // The window's resize corner (the framework's, always on top) takes the bottom-right corner:
    // the S button keeps its row but stops short of it, so both show and take their clicks.
    if (const int over = stateButton.getRight() + resizeCornerGap - (getWidth() - resizeCornerSize); over > 0)
        stateButton.setTopLeftPosition (stateButton.getX() - over, stateButton.getY());
}

void PluginEditor::mouseDown (const juce::MouseEvent& e)
{
    // While the About card shows, a click anywhere but on its link closes it (at the next tick).
    if (versionWindow.aboutShown != 0 && e.originalComponent != &versionWindow.hyperlink)
        versionWindow.aboutShown = 0;
}

void PluginEditor::visibilityChanged()
{
    if (isVisible())
    {
        // The constructor has already started both timers, and starting a running one again would
        // restart its interval. The settle timer is not resumed here; after hiding, it waits for
        // the next expansion.
        if (! isTimerRunning (aboutTimer))
            startTimer (aboutTimer, 100);
        if (! isTimerRunning (refreshTimer))
            startTimer (refreshTimer, 50);
    }
    else
    {
        stopTimer (aboutTimer);
        stopTimer (refreshTimer);
        stopTimer (settleTimer);
    }
}

int PluginEditor::getControlParameterIndex (juce::Component& component)
{
    // Controls are matched to parameters by component name, which for the bound buttons is the
    // parameter id they were constructed with. An unnamed control such as abSwitch, or a name the
    // state does not know, gives -1, meaning no parameter.
    const auto name = component.getName();
    if (name.isNotEmpty())
        if (auto* parameter = processor.getParameterState().getParameter (name))
            return parameter->getParameterIndex();
    return -1;
}

//==============================================================================
void PluginEditor::startPanelTransition()
{
    auto& veil = pluginGUI.transition;
    addAndMakeVisible (veil);
    veil.toFront (false);
    // Three window heights still cover the window after the action has made it taller: opening the
    // tape FX panel with the lower bar closed goes from 300 to 630, a factor of 2.1.
    veil.setBounds (0, 0, getWidth(), 3 * getHeight());
    veil.start ([this] { applyPanelExpansion(); }, 5);
}

void PluginEditor::switchAB (bool toB)
{
    abCopyLook.setStateCopyVariant (toB);

    // The side being left is saved into its own slot, then the other side is loaded.
    auto& leaving = processor.stateSnapshots[toB ? 1 : 0];
    // The slots are crossed: side A is kept in slot 1 and side B in slot 0. Switching to B
    // therefore saves A into slot 1 and loads slot 0. The copy button's branch in buttonClicked
    // uses the same mapping, so the two have to change together.
    const auto& loading = processor.stateSnapshots[toB ? 0 : 1];
    processor.abSelection = toB ? 1 : 0;
    processor.getStateInformation (leaving);
    {
        // Guarded like a preset load: the restored Input and Output must not drive each other.
        const bool wasLoading = processor.presetLoading.exchange (true);
        processor.setStateInformation (loading.getData(), (int) loading.getSize());
        // Puts back the earlier value and not simply false, so a preset load still waiting for its
        // refresh tick keeps its guard.
        processor.presetLoading = wasLoading;
    }

    abCopyButton.repaint();
    refreshFromState();
    // The bar names the side now heard, so its save and arrows start from that side's preset.
    presetBar.showStoredPreset();
}

void PluginEditor::buttonClicked (juce::Button* button)
{
    if (button == &pluginGUI.fxExpandToggle || button == &pluginGUI.lowBarExpandToggle)
    {
        const auto& id = button == &pluginGUI.fxExpandToggle ? ids::expandFx : ids::expandLowerBar;
        const int stored = (button->getToggleState() ? 1 : 0) + 1;
        // Both stores come before the transition, because its action reads the switch back from
        // the state through applyStoredSize; stored later, the panel would spring back to its old
        // setting. Writing the Default preset as well carries the choice into that preset.
        processor.setDefaultPresetValue (stored, id, ids::extraSection);
        processor.setStateValue (stored, id, ids::extraSection);
        startPanelTransition();
    }
    else if (button == &abSwitch)
    {
        switchAB (abSwitch.getToggleState());
    }
    else if (button == &abCopyButton)
    {
        // The active side overwrites the inactive one; nothing is loaded.
        processor.getStateInformation (processor.stateSnapshots[abSwitch.getToggleState() ? 1 : 0]);
    }
    else if (button == &stateButton)
    {
        storeWidth();
        processor.stateChanged = true;
        processor.modifiedPending = true;
    }
    else if (button == &bypassButton)
    {
        // The power switch shows the inverse of the bypass. setToggleState notifies only when the
        // state really changes, so sending the same value again ends there and the two controls
        // cannot chase each other.
        pluginGUI.fxPanel.powerSwitch.setToggleState (! bypassButton.getToggleState(), juce::sendNotification);
        repaint();
    }
    else if (button == &optionsButton)
    {
        showOptionsMenu();
    }
}

//==============================================================================
void PluginEditor::setPanelsVisible (bool v)
{
    for (auto* c : { (juce::Component*) &optionsButton, (juce::Component*) &pluginGUI, (juce::Component*) &bypassButton,
                     (juce::Component*) &polarityButton, (juce::Component*) &presetBar, (juce::Component*) &abSwitch,
                     (juce::Component*) &abCopyButton, (juce::Component*) &stateButton })
        c->setVisible (v);

    // Stage Focus and Center SW come back only with a main input of more than one channel; with a
    // mono input they stay hidden when the About card closes.
    const bool stereo = v && mainBusIsStereo();
    stageFocusSlider.setVisible (stereo);
    centreButton.setVisible (stereo);
}

void PluginEditor::showAboutOverlay()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto area = getLocalBounds();
    // The picture is taken before aboutShown is set, while the panels are showing and paint does
    // not yet draw an overlay behind them.
    const auto snapshot = createComponentSnapshot (area, true, 1.0f);
    versionWindow.aboutShown = 1;

    // A real copy is needed: juce::Image shares its pixels on plain assignment, and the blur reads
    // from snapshot while it writes to overlayImage.
    overlayImage = snapshot.createCopy();
    juce::ImageConvolutionKernel blur (7);
    blur.createGaussianBlur (3.0f);
    blur.applyToImage (overlayImage, snapshot, area);
}

void PluginEditor::applyAboutState()
{
    // Both flags are compared at every tick, so an unchanged state costs nothing. Waiting for the
    // tick also means that mouseDown does not hide a component in the middle of its own mouse
    // event.
    if (versionWindow.aboutShown == versionWindow.aboutApplied)
        return;

    versionWindow.setVisible (versionWindow.aboutShown != 0);
    setPanelsVisible (versionWindow.aboutShown == 0);
    versionWindow.aboutApplied = versionWindow.aboutShown;
    repaint();
}

void PluginEditor::reloadColourBlindArt()
{
    const int flag = colourBlindFlag();
    auto& main = pluginGUI.mainPanel;
    // All eight looks here have to change together: the constructor and the refresh timer compare
    // only lowShelfLook's flag and take it as the answer for the rest.
    for (auto* look : { &main.lowShelfLook, &main.highShelfLook, &main.lowBiasLook, &main.highBiasLook })
    {
        look->colourBlind = flag;
        look->loadImageSet (2);
    }

    auto& bar = pluginGUI.lowerBar;
    for (auto* look : { &bar.lofiLook, &bar.modulationLook, &bar.dlyLook })
    {
        look->colourBlind = flag;
        look->loadImageSet (3);
    }
    bar.dlyIpsLook.colourBlind = flag;
    bar.dlyIpsLook.loadFilmStrip (14);
}

void PluginEditor::timerCallback (int timerID)
{
    // Runs for every timer id, which is why aboutTimer has no branch of its own below.
    applyAboutState();

    if (timerID == refreshTimer)
    {
        if (presetBar.presetLoaded != 0)
        {
            presetBar.presetLoaded = 0;
            // The load guard ends before the refresh, as it does in switchAB, so the notifications
            // refreshFromState sends are handled as ordinary changes.
            processor.presetLoading = false;
            presetBar.clearModifiedMarker();
            refreshFromState();
            repaint();
        }

        // The option is shared by the whole process, so another editor may have switched it.
        // Polling picks that up within about 50 ms without any message between windows.
        if (pluginGUI.mainPanel.lowShelfLook.colourBlind != colourBlindFlag())
        {
            reloadColourBlindArt();
            repaint();
        }
    }
    else if (timerID == settleTimer)
    {
        repaint();
        // The interval doubles as the counter: each tick restarts the timer 1 ms slower, and the
        // tick at 126 ms does not restart it. The sum of 100 to 126 is 3051 ms.
        const int period = getTimerInterval (settleTimer);
        stopTimer (settleTimer);
        if (period <= 125)
            startTimer (settleTimer, period + 1);
    }
}

void PluginEditor::refreshFromState()
{
    // The window keeps its size, layout and screw through a load: the state says what it shows,
    // so a session saved now opens as it looks (an A/B snapshot holds the values it was taken with).
    processor.setStateValue (getWidth(), ids::windowWidth, ids::extraSection);
    processor.setStateValue (pluginGUI.fxExpandToggle.getToggleState() ? 2 : 1, ids::expandFx, ids::extraSection);
    processor.setStateValue (pluginGUI.lowBarExpandToggle.getToggleState() ? 2 : 1, ids::expandLowerBar, ids::extraSection);
    auto& main = pluginGUI.mainPanel;
    processor.setStateValue (main.vuScrewSlider.getValue(), ids::vuScrew, ids::extraSection);
    processor.resetBandLevels();

    // Stored like the panel switches, 1 for off and 2 for on; a 0 counts as linked.
    int link = StateTree::readSwitch (processor.getStateValue (ids::link, ids::extraSection)) - 1;
    if (link == -1)
        link = 1;
    main.linkButton.setToggleState (link != 0, juce::sendNotification);
    main.sliderLinker.setLinked (main.linkButton.getToggleState()); // re-based even when unchanged

    // Here a 0 counts as off, unlike the link: 0 - 1 = -1 is raised to 0. A stored 2 gives 1, the
    // classic theme.
    const int theme = juce::jmax (0, StateTree::readSwitch (processor.getStateValue (ids::meterTheme, ids::extraSection)) - 1);
    main.meterThemeButton.setToggleState (theme != 0, juce::sendNotification);
    // The faces follow the toggle, as the meters do, whatever number a file stored.
    if (main.meterThemeButton.getToggleState())
    {
        main.vuOffImage = K507_IMAGE (K507_X_overlay_VU_pwr_OFF_classic_png);
        main.vuClassicImage = K507_IMAGE (K507_X_overlay_VU_classic_png);
    }
    else
    {
        main.vuOffImage = K507_IMAGE (K507_X_overlay_VU_pwr_OFF_png);
        main.vuClassicImage = {};
    }
    main.repaint();
}
