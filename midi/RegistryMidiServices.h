#pragma once

#include "midi/EndpointRegistry.h"
#include "midi/MidiServices.h"

// Both backends keep their endpoints in an EndpointRegistry; enumeration and
// display names are read from it the same way in each.
class RegistryMidiServices : public MidiServices
{
public:
    int numberOfSources() const override
    {
        return endpointRegistry().count(MIDIObjectType::Source);
    }
    MIDIEndpointRef source(int index) const override
    {
        return endpointRegistry().at(MIDIObjectType::Source, index);
    }
    int numberOfDestinations() const override
    {
        return endpointRegistry().count(MIDIObjectType::Destination);
    }
    MIDIEndpointRef destination(int index) const override
    {
        return endpointRegistry().at(MIDIObjectType::Destination, index);
    }
    QString displayName(MIDIEndpointRef endpoint) const override
    {
        return endpointRegistry().name(endpoint);
    }

protected:
    virtual const EndpointRegistry &endpointRegistry() const = 0;
};
