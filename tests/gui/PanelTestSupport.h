#pragma once

// What the lower-bar and tape-deck tests add to the editor harness: parameters set as the host
// sets them, and a host transport that plays or stands.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "GuiHarness.h"
#include "PluginProcessor.h"

namespace paneltest
{
    /** A host transport that plays or stands as told. */
    struct FakePlayHead : juce::AudioPlayHead
    {
        bool playing = false;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }
    };

    class PanelFixture : public guitest::EditorFixture
    {
    protected:
        void SetUp() override
        {
            guitest::EditorFixture::SetUp();
            processor().setPlayHead (&playHead);
        }

        void TearDown() override
        {
            processor().setPlayHead (nullptr);
            guitest::EditorFixture::TearDown();
        }

        /** A panel of this processor at the given size. */
        template <typename Panel>
        std::unique_ptr<Panel> makePanel (int width, int height)
        {
            auto panel = std::make_unique<Panel> (processor());
            panel->setSize (width, height);
            return panel;
        }

        /** Sets a parameter to a plain value, as the host does. */
        void setParameter (const juce::String& id, float value)
        {
            auto* parameter = processor().getParameterState().getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        float parameter (const juce::String& id)
        {
            return processor().getParameterState().getRawParameterValue (id)->load();
        }

        /** Plays (or stops) the host's transport and runs one block, in which the processor reads it. */
        void setHostPlaying (bool playing)
        {
            if (! prepared)
            {
                processor().prepareToPlay (44100.0, 64);
                prepared = true;
            }
            playHead.playing = playing;
            juce::AudioBuffer<float> block (2, 64);
            block.clear();
            juce::MidiBuffer midi;
            processor().processBlock (block, midi);
            ASSERT_EQ (processor().isHostPlaying(), playing);
        }

    private:
        FakePlayHead playHead;
        bool prepared = false;
    };

    /** Mean over an area of the colour distance (sum of the three channels' differences) of two
        images of one size. */
    inline int meanColourDistance (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        area = area.getIntersection (a.getBounds());
        if (area.isEmpty())
            return 0;
        long total = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                total += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                    + std::abs (p.getBlue() - q.getBlue());
            }
        return (int) (total / ((long) area.getWidth() * area.getHeight()));
    }
}
