#pragma once

// Small stand-ins for the skin model tests: objects that count their deletion, a collection with
// a plain count, a link that records pauses and disconnections, a proxy that counts updates.

#include "Zentu/DataModel/CollectionInterfaces.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"

#include <string>
#include <vector>

namespace SkinModelTesting {

using namespace Zentu;

class CTrackedParam : public DataModel::Objects::CCaptureParam
{
public:
  explicit CTrackedParam(int* deaths, float min = 0.0f, float max = 1.0f, float def = 0.5f) : m_deaths(deaths)
  {
    GetInfo().SetMin(min);
    GetInfo().SetMax(max);
    GetInfo().SetDefault(def);
  }
  ~CTrackedParam() override { ++*m_deaths; }

private:
  int* m_deaths;
};

class CCountCollection : public virtual DataModel::ICollection
{
public:
  int GetCount() const override { return m_count; }
  void SetCount(int count) override
  {
    m_countChange.Notify(count);
    m_count = count;
    m_changed.Notify();
  }
  Core::TIArgEventProvider<int>& GetCountChangeEvent() override { return m_countChange; }
  Core::IEventProvider& GetChangedEvent() override { return m_changed; }
  void Disconnect() override { ++disconnects; }

  int disconnects = 0;

private:
  int m_count = 0;
  Core::TArgEventProvider<int> m_countChange;
  Core::CEventProvider m_changed;
};

class CRecordingLink : public virtual DataModel::IDisconnectAndPause
{
public:
  explicit CRecordingLink(std::vector<std::string>* journal, const char* name = "link")
    : m_journal(journal), m_name(name)
  {
  }
  void SetPaused(bool paused) override { m_journal->push_back(m_name + (paused ? " paused" : " resumed")); }
  void Disconnect() override { m_journal->push_back(m_name + " disconnected"); }

private:
  std::vector<std::string>* m_journal;
  std::string m_name;
};

// A read-only parameter proxy over a plain value; UpdateValue takes the source value.
class CParamProxy : public virtual SkinEngine::IConstParamProxy
{
public:
  float GetValue() const override { return m_value; }
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
  DataModel::Objects::IConstParamInfo& GetInfo() override { return m_info; }
  Core::IEventProvider& GetValueChangedEvents() override { return m_events; }
  Core::IEventProvider& GetCaptureEvents() override { return m_events; }
  Core::IEventProvider& GetReleaseEvents() override { return m_events; }
  bool IsCaptured() const override { return false; }
  void UpdateValue() override
  {
    ++updates;
    m_value = source;
  }

  float source = 0.0f;
  int updates = 0;

private:
  float m_value = 0.0f;
  DataModel::Objects::CParamInfo m_info;
  Core::CEventProvider m_events;
};

// Counts the notifications of a provider.
class CCounter : public virtual Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

} // namespace SkinModelTesting
