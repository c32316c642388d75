#include "SliderLinker.h"

#include "PluginProcessor.h"

std::function<juce::ModifierKeys (bool)> SliderLinker::modifierSource;

SliderLinker::SliderLinker (PluginProcessor& p, juce::Slider& a, juce::Slider& b)
    : processor (&p),
      sliderA (&a),
      sliderB (&b)
{
    sliderB->addListener (this);
    sliderA->addListener (this);
    sliderA->addMouseListener (this, true);
    sliderB->addMouseListener (this, true);
}

SliderLinker::~SliderLinker()
{
    sliderB->removeMouseListener (this);
    sliderA->removeMouseListener (this);
    sliderA->removeListener (this);
    sliderB->removeListener (this);
}

juce::ModifierKeys SliderLinker::readModifiers (bool realtime)
{
    if (modifierSource != nullptr)
        return modifierSource (realtime);
    return realtime ? juce::ModifierKeys::getCurrentModifiersRealtime() : juce::ModifierKeys::currentModifiers;
}

bool SliderLinker::isShift (juce::ModifierKeys m) noexcept
{
    return m.isShiftDown() && ! m.isAltDown() && ! m.isCtrlDown();
}

bool SliderLinker::isShiftAlt (juce::ModifierKeys m) noexcept
{
    return m.isShiftDown() && m.isAltDown() && ! m.isCtrlDown();
}

void SliderLinker::recordStarts() noexcept
{
    startA = (float) sliderA->getValue();
    startB = (float) sliderB->getValue();
}

void SliderLinker::setLinked (bool shouldLink)
{
    linked = shouldLink;
    recordStarts();
}

void SliderLinker::mouseDown (const juce::MouseEvent&)
{
    const auto mods = readModifiers (false);
    if (isShift (mods) || isShiftAlt (mods))
        recordStarts();
}

void SliderLinker::sliderDragStarted (juce::Slider*)
{
    // A new gesture measures from where both sliders stand now, so a value the host set in the
    // meantime (automation, a restored state) is never mistaken for a movement.
    // Keys held from the start of the gesture count from its start, not from its first step.
    if (gesturesInProgress++ == 0)
    {
        recordStarts();
        const auto mods = readModifiers (true);
        lastShift = isShift (mods);
        lastShiftAlt = isShiftAlt (mods);
    }
}

void SliderLinker::sliderDragEnded (juce::Slider*)
{
    gesturesInProgress = juce::jmax (0, gesturesInProgress - 1);
}

void SliderLinker::sliderValueChanged (juce::Slider* s)
{
    if (! active || gesturesInProgress == 0 || processor->presetLoading.load())
        return;
    if (s != sliderA && s != sliderB)
        return;

    const auto mods = readModifiers (true);
    const bool shift = isShift (mods);
    const bool shiftAlt = isShiftAlt (mods);
    if (shift != lastShift || shiftAlt != lastShiftAlt)
        recordStarts();
    lastShift = shift;
    lastShiftAlt = shiftAlt;

    if (! linked && ! shift && ! shiftAlt)
        return;

    const bool movedA = s == sliderA;
    auto& partner = movedA ? *sliderB : *sliderA;
    const float ownStart = movedA ? startA : startB;
    const float partnerStart = movedA ? startB : startA;
    const float delta = (float) s->getValue() - ownStart;
    const float target = shiftAlt ? partnerStart + delta : partnerStart - delta;

    partner.setValue (target, juce::sendNotification);

    // A partner held at the end of its range pushes the moved slider back until the sum (or the
    // difference) holds again.
    const auto range = partner.getRange();
    if ((double) target > range.getEnd() || (double) target < range.getStart())
    {
        const float reached = (float) range.clipValue ((double) target);
        const float partnerDelta = reached - partnerStart;
        s->setValue (shiftAlt ? ownStart + partnerDelta : ownStart - partnerDelta, juce::sendNotification);
    }
}
