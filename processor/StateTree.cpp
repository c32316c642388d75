#include "StateTree.h"

#include <cmath>

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier parameterType { "PARAM" };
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
        result.appendChild (entry, nullptr);
    }

    return result;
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
