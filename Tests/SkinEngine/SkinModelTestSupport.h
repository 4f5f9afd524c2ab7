#pragma once

// Small stand-ins for the skin model tests: objects that count their deletion, a collection with
// a plain count, a link that records pauses and disconnections, a proxy that counts updates; and
// the fixture of the tests that load MODEL texts through a model factory.

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/CollectionInterfaces.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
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

// A model with its parser, its message log and a folder for model files.
class CModelFileTest : public ::testing::Test
{
protected:
  CModelFileTest() : parser(&log), model(nullptr, nullptr, &log) {}
  ~CModelFileTest() override
  {
    factory.reset();
    model.Clear();
  }

  // Writes the file into the folder; its full path.
  std::string Write(const std::string& name, const std::string& content)
  {
    folder.Write(name, content);
    return folder.Join(name);
  }

  // Both passes and the linking pass over a model file of that text, through a new factory.
  bool ParseModelText(const std::string& name, const std::string& text)
  {
    const std::string path = Write(name, text);
    factory = std::make_unique<SkinEngine::CSkinModelFactory>(nullptr, &log, parser, model);
    return factory->ParseModelFile(path.c_str());
  }

  // The texts of the messages of a type, in order.
  std::vector<std::string> Messages(int type) const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetCount(); ++i)
      if (log.GetMessage(i).type == type)
        texts.emplace_back(log.GetMessage(i).text.GetString());
    return texts;
  }

  // Messages of a type that are exactly text.
  int CountMessages(int type, const std::string& text) const
  {
    int count = 0;
    for (const std::string& message : Messages(type))
      count += message == text ? 1 : 0;
    return count;
  }

  // Messages of a type that start with text (element messages end with the file and line).
  int CountMessagesStartingWith(int type, const std::string& text) const
  {
    int count = 0;
    for (const std::string& message : Messages(type))
      count += message.rfind(text, 0) == 0 ? 1 : 0;
    return count;
  }

  bool HasMessage(int type, const std::string& text) const { return CountMessages(type, text) > 0; }

  bool HasMessageContaining(int type, const std::string& part) const
  {
    for (const std::string& message : Messages(type))
      if (message.find(part) != std::string::npos)
        return true;
    return false;
  }

  // Deletions of CTrackedParam objects made with it; outlives the model.
  int deaths = 0;
  CoreUtilities::CMemMessageLog log;
  SkinEngine::CSkinParser parser;
  SkinEngine::CSkinModel model;
  ZentuTest::CSkinFolder folder;
  std::unique_ptr<SkinEngine::CSkinModelFactory> factory;
};

} // namespace SkinModelTesting
