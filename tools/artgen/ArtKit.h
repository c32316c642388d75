#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/**
    Drawing helpers shared by all of the artwork: materials (brushed aluminium, dark deck metal,
    walnut), print, screws, lenses, lamps and knobs. Everything is deterministic: textures come
    from Rng with fixed seeds and the font is the product's own (Inter Display Medium).
*/
namespace art
{
using juce::Colour;
using juce::Graphics;
using juce::Image;
using juce::Point;
using juce::Rectangle;
using juce::String;

/** Loads the typeface used for every printed label; call once before drawing. */
bool loadTypeface (const juce::File& fontFile);
juce::Font font (float height);

/** A cleared ARGB image on the software renderer. */
Image newImage (int width, int height);

// Palette.
const Colour ink { 0xff1e1d1b };     // black print on aluminium
const Colour faceInk { 0xff14120f }; // print on the VU faces
const Colour cream { 0xfff1e4bf };   // VU face
const Colour scaleRed { 0xffc42a1e };
const Colour amber { 0xffffa726 };
const Colour amberDeep { 0xffe07000 };
const Colour lampGreen { 0xff39e05a };
const Colour lampRed { 0xffd8352a };
const Colour cbMagenta { 0xffe040c8 };
const Colour cbCyan { 0xff2fd8f0 };

/** Brushed aluminium (or another brushed metal) over area: horizontal grain, a broad sheen. */
void brushedMetal (Image& image, Rectangle<int> area, Colour base, float grain, uint32_t seed);

/** Dark walnut with its grain running along the strip. */
void walnut (Image& image, Rectangle<int> area, uint32_t seed);

/** Text centred in box (or justified), with optional letter spacing. */
void print (Graphics& g, const String& text, Rectangle<float> box, float height, Colour colour,
            juce::Justification just = juce::Justification::centred, float tracking = 0.06f);

/** Screen print on metal: dark text with a faint light edge underneath. */
void engrave (Graphics& g, const String& text, Rectangle<float> box, float height,
              juce::Justification just = juce::Justification::centred, float tracking = 0.08f,
              Colour colour = ink);

/** Centre of a label at a point: a box around it, wide enough for any label. */
Rectangle<float> labelBox (Point<float> centre, float height, float width = 160.0f);

/** Point at angle (radians, 0 = up, clockwise) and radius r from c, optionally flattened. */
Point<float> polar (Point<float> c, float r, float angle, float squash = 1.0f);

/** A soft shadow under a path. */
void shadow (Graphics& g, const juce::Path& p, float radius, Point<int> offset, float alpha);

/** Chrome screw head; slotAngle in radians; cross draws a Phillips head. */
void screw (Graphics& g, Point<float> c, float r, float slotAngle, bool cross = true);

/** An engraved thin groove along a rounded rectangle. */
void groove (Graphics& g, Rectangle<float> r, float corner);

/** An LED lens (rounded pill) in its bezel; glow > 0 lights it in colour. */
void lens (Graphics& g, Rectangle<float> r, Colour colour, float glow);

/** Illuminated push button with lettering: the unlit look on panels, the lit look in lamps. */
void lampButton (Graphics& g, Rectangle<float> body, const String& text, Colour hue, bool lit,
                 float textHeight, int glowRadius = 9);

/** Tick marks (and optional labels) of a knob scale around c on the knob's 270 degree arc. */
void knobTicks (Graphics& g, Point<float> c, float r0, float r1, int count, float thickness,
                Colour colour);
void knobLabel (Graphics& g, Point<float> c, float r, float proportion, const String& text,
                float height);

/** A knob: black knurled skirt, machined silver cap, red pointer at angle (radians). */
void knob (Graphics& g, Point<float> c, float r, float angle, uint32_t seed);

/** A slotted trimmer screw with an index dot, turned to angle. */
void trimScrew (Graphics& g, Point<float> c, float r, float angle, bool brass);

/** A front-view bat-handle toggle switch in its nut, lever up or down. */
void toggleSwitch (Graphics& g, Rectangle<float> frame, bool up);
}
