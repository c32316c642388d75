#include "StateTree.h"

#include "StateBlock.h"

#include <cmath>

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier parameterType { "PARAM" };

    // Longer than any text the framework writes for a float parameter's value (a double's text:
    // at most 17 significant digits, a sign, a point and an exponent).
    constexpr size_t numberTextRoom = 32;

    /** How many bytes a value takes in a written block, escapes included. */
    size_t writtenLength (const juce::var& value)
    {
        static const auto withoutValue = [] {
            juce::XmlElement e ("a");
            e.setAttribute ("v", juce::String());
            return StateBlock::sizeOf (e);
        }();

        juce::XmlElement e ("a");
        e.setAttribute ("v", value.toString());
        return StateBlock::sizeOf (e) - withoutValue;
    }
}

const juce::String StateTree::missingValueText { "Invalid Tree!!" };

void StateTree::setValue (juce::ValueTree& state, const juce::var& value, const juce::String& id,
                          const juce::String& section)
{
    if (section.isEmpty())
        return;

    bool found = false;

    for (auto child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (section)
            && child.getProperty (idProperty).toString().equalsIgnoreCase (id))
        {
            child.setProperty (valueProperty, value, nullptr);
            found = true;
        }
    }

    if (! found)
    {
        juce::ValueTree entry { juce::Identifier (section) };
        entry.setProperty (idProperty, id, nullptr);
        entry.setProperty (valueProperty, value, nullptr);
        state.appendChild (entry, nullptr);
    }
}

juce::var StateTree::getValue (const juce::ValueTree& state, const juce::String& id, const juce::String& section)
{
    if (section.isEmpty() || ! state.getChildWithName (juce::Identifier (section)).isValid())
        return missingValueText;

    for (const auto& child : state)
        if (child.getType().toString().equalsIgnoreCase (section)
            && child.getProperty (idProperty).toString().equalsIgnoreCase (id))
            return child.getProperty (valueProperty);

    return missingValueText;
}

juce::ValueTree StateTree::fromBlockXml (const juce::XmlElement& root, const juce::Identifier& stateType,
                                         const juce::NamedValueSet& parameterDefaults)
{
    if (! root.getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    const auto parsed = juce::ValueTree::fromXml (root);
    if (! parsed.isValid())
        return {};

    juce::ValueTree result { stateType };
    result.copyPropertiesFrom (parsed, nullptr);
    juce::StringArray boundIds;
    // What the next store may add: a parameter's entry keeps its text while the parameter's value
    // reads the same from it, and takes the framework's text of the value otherwise.
    size_t storeGrowth = 0;

    for (const auto& child : parsed)
    {
        const auto childId = child.getProperty (idProperty).toString();
        const auto* defaultValue = child.hasProperty (idProperty) && childId.isNotEmpty()
            ? parameterDefaults.getVarPointer (childId)
            : nullptr;

        if (defaultValue == nullptr)
        {
            result.appendChild (child.createCopy(), nullptr);
            continue;
        }

        if (child.getType() != parameterType || boundIds.contains (childId))
            continue;

        boundIds.add (childId);
        auto entry = child.createCopy();
        if (! isFiniteNumberText (entry.getProperty (valueProperty).toString()))
            entry.setProperty (valueProperty, *defaultValue, nullptr);
        storeGrowth += numberTextRoom - juce::jmin (numberTextRoom, writtenLength (entry.getProperty (valueProperty)));
        result.appendChild (entry, nullptr);
    }

    for (int i = 0; i < parameterDefaults.size(); ++i)
    {
        const auto id = parameterDefaults.getName (i).toString();
        if (boundIds.contains (id))
            continue;

        juce::ValueTree entry { parameterType };
        entry.setProperty (idProperty, id, nullptr);
        entry.setProperty (valueProperty, *parameterDefaults.getVarPointerAt (i), nullptr);
        storeGrowth += numberTextRoom - juce::jmin (numberTextRoom, writtenLength (entry.getProperty (valueProperty)));
        result.appendChild (entry, nullptr);
    }

    // Whatever is accepted, the next store must write a block that is accepted again: values
    // that came in raw are written escaped (a control character or an accented letter grows to
    // several bytes), so the block's own size does not decide it.
    const auto xml = result.createXml();
    if (xml == nullptr || StateBlock::sizeOf (*xml) + storeGrowth > StateBlock::maxBytes)
        return {};

    return result;
}

double StateTree::readNumber (const juce::var& value, double lowest, double highest, double fallback)
{
    jassert (lowest <= highest);
    const auto number = (double) value;
    return std::isfinite (number) ? juce::jlimit (lowest, highest, number) : fallback;
}

int StateTree::readInt (const juce::var& value, int lowest, int highest, int fallback)
{
    return (int) readNumber (value, (double) lowest, (double) highest, (double) fallback);
}

bool StateTree::isFiniteNumberText (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    auto digits = [&p] {
        int n = 0;
        while (juce::CharacterFunctions::isDigit (*p))
        {
            ++p;
            ++n;
        }
        return n;
    };

    if (*p == '+' || *p == '-')
        ++p;

    int mantissaDigits = digits();
    if (*p == '.')
    {
        ++p;
        mantissaDigits += digits();
    }

    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (digits() == 0)
            return false;
    }

    return p.isEmpty() && std::isfinite (trimmed.getDoubleValue());
}
