#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

#include <memory>
#include <string>

namespace InfoTest {

// Counts the notifications of one provider while it lives.
class CNotificationCounter : public Zentu::Core::ICommand
{
public:
    explicit CNotificationCounter(Zentu::Core::IEventProvider& provider) : m_provider(provider)
    {
        m_provider.AddListener(this);
    }
    ~CNotificationCounter() override { m_provider.RemoveListener(this); }
    CNotificationCounter(const CNotificationCounter&) = delete;
    CNotificationCounter& operator=(const CNotificationCounter&) = delete;

    void Execute() override { ++count; }

    int count = 0;

private:
    Zentu::Core::IEventProvider& m_provider;
};

inline std::string Text(const Zentu::DataModel::Objects::IParamValueToText& converter, float value)
{
    char* text = nullptr;
    converter.ToText(value, text);
    std::unique_ptr<char[]> owned(text);
    return text ? std::string(text) : std::string("<null>");
}

inline std::string OrNull(const char* text)
{
    return text ? std::string(text) : std::string("<null>");
}

} // namespace InfoTest
